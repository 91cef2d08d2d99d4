// The line sequence of each EPROM type as the chip side sees it, decoded
// from the recorded register writes: the set-up of a read and of a write,
// the pulse and read back, and the top address line at the boundary. With
// --fast, the write's pins with the time between their changes, from the
// simulator's trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/settings.h"
#include "board/detect.h"
#include "board/port.h"
#include "catalog/catalog.h"
#include "eprom/eprom.h"
#include "image/image.h"
#include "platform/iorecord.h"
#include "tests/board/chaindecode.h"
#include "tests/board/simboard.h"
#include "tests/board/timedlines.h"
#include "tests/resetstate.h"

namespace {

// Base address that SetUp puts in rs.portbase before portinit(). No port and no simulator stand
// behind it in the epromsequences cases: the writes are recorded and each read is answered by
// zeroreader, whatever register is asked for.
constexpr uint16_t dataport = 0x378;

// The read-back line gives data bits of 0: every byte reads 00h.
uint8_t zeroreader(uint16_t) { return 0xBF; }

// One case of LinesInOrder: a device, an operation on it, and the exact list of line states the
// operation has to produce. The states carry no times, so these rows prove order only; the pulse
// lengths are checked by the fastrow cases further down.
struct seqrow {
  // Becomes the last part of the test's name, so it has to be unique among the rows and made of
  // letters, digits and underscores, as GoogleTest demands.
  const char* name;
  // A plain type number that SetUp passes through devtype(): 7 to 12 in the rows below, for the
  // 27C64, 27C128, 27C256, 27C512, 2716 and 2732 in that order.
  int16_t type;
  // Takes no arguments: the operation finds its data and device in the globals that SetUp prepared
  // (image, work, dev) and sets ep.datalength itself if it writes.
  void (*op)();
  // An entry stands for a change of some line, so reading a byte adds nothing unless a line moves.
  // To read one: c=8B is 80 + 08 + 02 + 01, that is LED, mode 1, 12 V and Ucc. The 27C256's pulse
  // is then 8B, 83, 8B with drv=1, because dropping bit 3 takes the mode back to 0. The 27C64
  // pulses by prog going 1, 0, 1 instead, the 27C512 by xt going 1, 0, 1, and the 2716 by prog
  // going 0, 1, 0.
  std::vector<std::string> states;
};

// Source data for the writes of both suites in this file, 64 KB to cover the 27C512. Each user
// fills it with FFh first and then sets the few bytes it wants programmed. FFh needs no pulse, so
// the filler leaves no states: write27c256across goes straight from a=0000 to a=3FFF.
uint8_t image[65536];

// Runs an operation against recorded port accesses in place of a board. The program keeps its
// state in globals, so the set-up prepares them afresh for each row and the tear-down lets go of
// the recorder and the image.
class epromsequences : public ::testing::TestWithParam<seqrow> {
 protected:
  void SetUp() override {
    // Comes before the other steps because the settings outlive a test: the device, image and port
    // chosen below are then laid over a known state, not over what the previous test left.
    resetstate();
    // The lookup's result is dereferenced directly, so a row's type has to be one the catalogue
    // holds. The device must be chosen before the operation runs, as writeacross, readacross and
    // readabove pick their addresses by dev.devicetype.
    selectrow(*rowoftype(devtype(GetParam().type)));
    std::memset(image, 0xFF, sizeof image);
    work.epromimage = image;
    // Recording starts before portinit() so that the initial register writes are captured as well.
    // LinesInOrder needs them to bring its decoder to the lines' starting state.
    pc::iorecordstart(zeroreader);
    // Has to be set before portinit(), which works on the port named here.
    rs.portbase = dataport;
    portinit();
  }
  // GoogleTest calls this after a failed expectation too, so a failing row does not leave the
  // recorder running or the image pointer set for the tests that follow.
  void TearDown() override {
    pc::iorecordstop();
    work.epromimage = nullptr;
  }
};

// Decodes in two steps with one decoder, since a register write only has a meaning relative to the
// state before it. Comparing the whole vector makes a missing, extra or swapped state fail, not
// just a wrong one.
TEST_P(epromsequences, LinesInOrder) {
  chaindecoder dec;
  // Feeds the writes made by SetUp's portinit() and drops the result: the decoder keeps the line
  // state it has reached, and the expected rows begin with the operation itself.
  dec.feed(pc::iorecorded());
  // Without this the second feed would decode the set-up's writes again, ahead of the operation's.
  pc::iorecorded().clear();
  GetParam().op();
  std::vector<std::string> got = dec.feed(pc::iorecorded());
  EXPECT_EQ(got, GetParam().states);
}

// One byte 00h at address 0: it reads back right after the first pulse,
// so it gets one 1.0 ms pulse and the 3.0 ms final pulse.
void writeone() {
  // 00h is the one value that can verify here, because zeroreader makes every byte read as 00h.
  // Any other value would go on being pulsed until the limit.
  image[0] = 0x00;
  // Limits the write to address 0; the rest of the image is not part of it.
  ep.datalength = 1;
  epromwrite();
}

// Two bytes on both sides of the top address line's boundary.
void writeacross() {
  // The first address with the top line set: A14 for the 27C256, A15 for the 27C512. Any other
  // type would get 8000h too, so the rows use this only with those two. On both chips the top line
  // is driven by prog, not by the latched address, which is why the rows show prog going to 1 just
  // before a=4000 or a=8000 appears.
  const uint32_t top = dev.devicetype == type27c256 ? 0x4000 : 0x8000;
  image[top - 1] = 0x00;
  image[top] = 0x00;
  // A length, not a last address: byte top is the last one written, so the 27C256 gets 4001h
  // bytes, 0000h to 4000h. In the 27C512 row the second byte's pulses show a=0000, because address
  // bit 15 must be clear for 12.5 V; prog=1 keeps A15 high at the chip meanwhile.
  ep.datalength = top + 1;
  epromwrite();
}

// The end address is exclusive: this reads 0000h and 0001h, and the a=0000 after a=0001 in the
// rows is already the power-down.
void readtwo() { epromwalk(0, 2, walkread); }

// Reads the last byte below the boundary and the first one on it, 3FFFh and 4000h on the 27C256.
// The set-up leaves prog at 1, so the row expects it to drop before a=3FFF and to rise again
// before a=4000.
void readacross() {
  const uint32_t top = dev.devicetype == type27c256 ? 0x4000 : 0x8000;
  epromwalk(top - 1, top + 1, walkread);
}

// A check that restarts after a failure above the boundary: A14 of the
// 27C256 or A15 of the 27C512 goes high in the set-up, before the first
// address.
void readabove() {
  // One byte, well past the boundary. The expected rows differ from those of readacross in that
  // prog stays 1 from the set-up until the power-down: a drop to 0 in between would mean the top
  // line was set for the wrong half of the chip.
  epromwalk(dev.devicetype == type27c256 ? 0x4801 : 0x9001,
            dev.devicetype == type27c256 ? 0x4802 : 0x9002, walkread);
}

// c: the latched control byte (LED 80, Ucc 01, 12 V 02, 5 V 04, mode in
// bits 3-6; with a=8000 clear the 12 V switch gives 12.5 V), a and d: the
// latched address and data, xt and prog: 1 while the line is set (xtset,
// progset), drv: the data driver.
const seqrow rows[] = {
    {"write27c64", 7, writeone,
     {"c=81 a=0000 d=00 xt=0 prog=0 drv=0", "c=85 a=0000 d=00 xt=0 prog=0 drv=0",
      "c=85 a=0000 d=00 xt=0 prog=1 drv=0", "c=85 a=0000 d=00 xt=1 prog=1 drv=0",
      "c=83 a=0000 d=00 xt=1 prog=1 drv=0", "c=83 a=0000 d=00 xt=1 prog=1 drv=1",
      "c=83 a=0000 d=00 xt=1 prog=0 drv=1", "c=83 a=0000 d=00 xt=1 prog=1 drv=1",
      "c=83 a=0000 d=00 xt=1 prog=1 drv=0", "c=83 a=0000 d=00 xt=0 prog=1 drv=0",
      "c=83 a=0000 d=00 xt=1 prog=1 drv=0", "c=83 a=0000 d=00 xt=1 prog=1 drv=1",
      "c=83 a=0000 d=00 xt=1 prog=0 drv=1", "c=83 a=0000 d=00 xt=1 prog=1 drv=1",
      "c=83 a=0000 d=00 xt=1 prog=1 drv=0", "c=83 a=0000 d=00 xt=0 prog=1 drv=0",
      "c=83 a=0000 d=00 xt=1 prog=1 drv=0", "c=81 a=0000 d=00 xt=1 prog=1 drv=0",
      "c=81 a=0000 d=00 xt=1 prog=0 drv=0", "c=81 a=0000 d=00 xt=0 prog=0 drv=0",
      "c=80 a=0000 d=00 xt=0 prog=0 drv=0"}},
    {"read27c64", 7, readtwo,
     {"c=81 a=0000 d=00 xt=0 prog=0 drv=0", "c=85 a=0000 d=00 xt=0 prog=0 drv=0",
      "c=85 a=0000 d=00 xt=0 prog=1 drv=0", "c=85 a=0001 d=00 xt=0 prog=1 drv=0",
      "c=85 a=0000 d=00 xt=0 prog=1 drv=0", "c=85 a=0000 d=00 xt=0 prog=0 drv=0",
      "c=81 a=0000 d=00 xt=0 prog=0 drv=0", "c=80 a=0000 d=00 xt=0 prog=0 drv=0"}},
    {"write27c128", 8, writeone,
     {"c=81 a=0000 d=00 xt=0 prog=0 drv=0", "c=85 a=0000 d=00 xt=0 prog=0 drv=0",
      "c=85 a=0000 d=00 xt=0 prog=1 drv=0", "c=85 a=0000 d=00 xt=1 prog=1 drv=0",
      "c=83 a=0000 d=00 xt=1 prog=1 drv=0", "c=83 a=0000 d=00 xt=1 prog=1 drv=1",
      "c=83 a=0000 d=00 xt=1 prog=0 drv=1", "c=83 a=0000 d=00 xt=1 prog=1 drv=1",
      "c=83 a=0000 d=00 xt=1 prog=1 drv=0", "c=83 a=0000 d=00 xt=0 prog=1 drv=0",
      "c=83 a=0000 d=00 xt=1 prog=1 drv=0", "c=83 a=0000 d=00 xt=1 prog=1 drv=1",
      "c=83 a=0000 d=00 xt=1 prog=0 drv=1", "c=83 a=0000 d=00 xt=1 prog=1 drv=1",
      "c=83 a=0000 d=00 xt=1 prog=1 drv=0", "c=83 a=0000 d=00 xt=0 prog=1 drv=0",
      "c=83 a=0000 d=00 xt=1 prog=1 drv=0", "c=81 a=0000 d=00 xt=1 prog=1 drv=0",
      "c=81 a=0000 d=00 xt=1 prog=0 drv=0", "c=81 a=0000 d=00 xt=0 prog=0 drv=0",
      "c=80 a=0000 d=00 xt=0 prog=0 drv=0"}},
    {"write27c256", 9, writeone,
     {"c=81 a=0000 d=00 xt=0 prog=0 drv=0", "c=85 a=0000 d=00 xt=0 prog=0 drv=0",
      "c=85 a=0000 d=00 xt=0 prog=1 drv=0", "c=8D a=0000 d=00 xt=0 prog=1 drv=0",
      "c=8D a=0000 d=00 xt=1 prog=1 drv=0", "c=8D a=0000 d=00 xt=1 prog=0 drv=0",
      "c=8B a=0000 d=00 xt=1 prog=0 drv=0", "c=8B a=0000 d=00 xt=1 prog=0 drv=1",
      "c=83 a=0000 d=00 xt=1 prog=0 drv=1", "c=8B a=0000 d=00 xt=1 prog=0 drv=1",
      "c=8B a=0000 d=00 xt=1 prog=0 drv=0", "c=8B a=0000 d=00 xt=0 prog=0 drv=0",
      "c=8B a=0000 d=00 xt=1 prog=0 drv=0", "c=8B a=0000 d=00 xt=1 prog=0 drv=1",
      "c=83 a=0000 d=00 xt=1 prog=0 drv=1", "c=8B a=0000 d=00 xt=1 prog=0 drv=1",
      "c=8B a=0000 d=00 xt=1 prog=0 drv=0", "c=8B a=0000 d=00 xt=0 prog=0 drv=0",
      "c=8B a=0000 d=00 xt=1 prog=0 drv=0", "c=89 a=0000 d=00 xt=1 prog=0 drv=0",
      "c=81 a=0000 d=00 xt=1 prog=0 drv=0", "c=81 a=0000 d=00 xt=0 prog=0 drv=0",
      "c=80 a=0000 d=00 xt=0 prog=0 drv=0"}},
    {"write27c256across", 9, writeacross,
     {"c=81 a=0000 d=00 xt=0 prog=0 drv=0", "c=85 a=0000 d=00 xt=0 prog=0 drv=0",
      "c=85 a=0000 d=00 xt=0 prog=1 drv=0", "c=8D a=0000 d=00 xt=0 prog=1 drv=0",
      "c=8D a=0000 d=00 xt=1 prog=1 drv=0", "c=8D a=0000 d=00 xt=1 prog=0 drv=0",
      "c=8B a=0000 d=00 xt=1 prog=0 drv=0", "c=8B a=3FFF d=00 xt=1 prog=0 drv=0",
      "c=8B a=3FFF d=00 xt=1 prog=0 drv=1", "c=83 a=3FFF d=00 xt=1 prog=0 drv=1",
      "c=8B a=3FFF d=00 xt=1 prog=0 drv=1", "c=8B a=3FFF d=00 xt=1 prog=0 drv=0",
      "c=8B a=3FFF d=00 xt=0 prog=0 drv=0", "c=8B a=3FFF d=00 xt=1 prog=0 drv=0",
      "c=8B a=3FFF d=00 xt=1 prog=0 drv=1", "c=83 a=3FFF d=00 xt=1 prog=0 drv=1",
      "c=8B a=3FFF d=00 xt=1 prog=0 drv=1", "c=8B a=3FFF d=00 xt=1 prog=0 drv=0",
      "c=8B a=3FFF d=00 xt=0 prog=0 drv=0", "c=8B a=3FFF d=00 xt=1 prog=0 drv=0",
      "c=8B a=3FFF d=00 xt=1 prog=1 drv=0", "c=8B a=4000 d=00 xt=1 prog=1 drv=0",
      "c=8B a=4000 d=00 xt=1 prog=1 drv=1", "c=83 a=4000 d=00 xt=1 prog=1 drv=1",
      "c=8B a=4000 d=00 xt=1 prog=1 drv=1", "c=8B a=4000 d=00 xt=1 prog=1 drv=0",
      "c=8B a=4000 d=00 xt=0 prog=1 drv=0", "c=8B a=4000 d=00 xt=1 prog=1 drv=0",
      "c=8B a=4000 d=00 xt=1 prog=1 drv=1", "c=83 a=4000 d=00 xt=1 prog=1 drv=1",
      "c=8B a=4000 d=00 xt=1 prog=1 drv=1", "c=8B a=4000 d=00 xt=1 prog=1 drv=0",
      "c=8B a=4000 d=00 xt=0 prog=1 drv=0", "c=8B a=4000 d=00 xt=1 prog=1 drv=0",
      "c=89 a=4000 d=00 xt=1 prog=1 drv=0", "c=81 a=0000 d=00 xt=1 prog=1 drv=0",
      "c=81 a=0000 d=00 xt=1 prog=0 drv=0", "c=81 a=0000 d=00 xt=0 prog=0 drv=0",
      "c=80 a=0000 d=00 xt=0 prog=0 drv=0"}},
    {"read27c256across", 9, readacross,
     {"c=81 a=0000 d=00 xt=0 prog=0 drv=0", "c=85 a=0000 d=00 xt=0 prog=0 drv=0",
      "c=85 a=0000 d=00 xt=0 prog=1 drv=0", "c=85 a=0000 d=00 xt=0 prog=0 drv=0",
      "c=85 a=3FFF d=00 xt=0 prog=0 drv=0", "c=85 a=3FFF d=00 xt=0 prog=1 drv=0",
      "c=85 a=4000 d=00 xt=0 prog=1 drv=0", "c=85 a=0000 d=00 xt=0 prog=1 drv=0",
      "c=85 a=0000 d=00 xt=0 prog=0 drv=0", "c=81 a=0000 d=00 xt=0 prog=0 drv=0",
      "c=80 a=0000 d=00 xt=0 prog=0 drv=0"}},
    {"read27c256above", 9, readabove,
     {"c=81 a=0000 d=00 xt=0 prog=0 drv=0", "c=85 a=0000 d=00 xt=0 prog=0 drv=0",
      "c=85 a=0000 d=00 xt=0 prog=1 drv=0", "c=85 a=4801 d=00 xt=0 prog=1 drv=0",
      "c=85 a=0000 d=00 xt=0 prog=1 drv=0", "c=85 a=0000 d=00 xt=0 prog=0 drv=0",
      "c=81 a=0000 d=00 xt=0 prog=0 drv=0", "c=80 a=0000 d=00 xt=0 prog=0 drv=0"}},
    {"write27c512", 10, writeone,
     {"c=81 a=0000 d=00 xt=0 prog=0 drv=0", "c=85 a=0000 d=00 xt=0 prog=0 drv=0",
      "c=85 a=0000 d=00 xt=0 prog=1 drv=0", "c=85 a=0000 d=00 xt=1 prog=1 drv=0",
      "c=85 a=0000 d=00 xt=1 prog=0 drv=0", "c=85 a=0000 d=00 xt=1 prog=0 drv=1",
      "c=83 a=0000 d=00 xt=1 prog=0 drv=1", "c=83 a=0000 d=00 xt=0 prog=0 drv=1",
      "c=83 a=0000 d=00 xt=1 prog=0 drv=1", "c=81 a=0000 d=00 xt=1 prog=0 drv=1",
      "c=81 a=0000 d=00 xt=1 prog=0 drv=0", "c=81 a=0000 d=00 xt=0 prog=0 drv=0",
      "c=81 a=0000 d=00 xt=1 prog=0 drv=0", "c=81 a=0000 d=00 xt=1 prog=0 drv=1",
      "c=83 a=0000 d=00 xt=1 prog=0 drv=1", "c=83 a=0000 d=00 xt=0 prog=0 drv=1",
      "c=83 a=0000 d=00 xt=1 prog=0 drv=1", "c=83 a=0000 d=00 xt=1 prog=0 drv=0",
      "c=81 a=0000 d=00 xt=1 prog=0 drv=0", "c=81 a=0000 d=00 xt=0 prog=0 drv=0",
      "c=81 a=0000 d=00 xt=1 prog=0 drv=0", "c=85 a=0000 d=00 xt=1 prog=0 drv=0",
      "c=81 a=0000 d=00 xt=1 prog=0 drv=0", "c=81 a=0000 d=00 xt=0 prog=0 drv=0",
      "c=80 a=0000 d=00 xt=0 prog=0 drv=0"}},
    {"write27c512across", 10, writeacross,
     {"c=81 a=0000 d=00 xt=0 prog=0 drv=0", "c=85 a=0000 d=00 xt=0 prog=0 drv=0",
      "c=85 a=0000 d=00 xt=0 prog=1 drv=0", "c=85 a=0000 d=00 xt=1 prog=1 drv=0",
      "c=85 a=0000 d=00 xt=1 prog=0 drv=0", "c=85 a=7FFF d=00 xt=1 prog=0 drv=0",
      "c=85 a=7FFF d=00 xt=1 prog=0 drv=1", "c=83 a=7FFF d=00 xt=1 prog=0 drv=1",
      "c=83 a=7FFF d=00 xt=0 prog=0 drv=1", "c=83 a=7FFF d=00 xt=1 prog=0 drv=1",
      "c=81 a=7FFF d=00 xt=1 prog=0 drv=1", "c=81 a=7FFF d=00 xt=1 prog=0 drv=0",
      "c=81 a=7FFF d=00 xt=0 prog=0 drv=0", "c=81 a=7FFF d=00 xt=1 prog=0 drv=0",
      "c=81 a=7FFF d=00 xt=1 prog=0 drv=1", "c=83 a=7FFF d=00 xt=1 prog=0 drv=1",
      "c=83 a=7FFF d=00 xt=0 prog=0 drv=1", "c=83 a=7FFF d=00 xt=1 prog=0 drv=1",
      "c=83 a=7FFF d=00 xt=1 prog=0 drv=0", "c=81 a=7FFF d=00 xt=1 prog=0 drv=0",
      "c=81 a=7FFF d=00 xt=0 prog=0 drv=0", "c=81 a=7FFF d=00 xt=1 prog=0 drv=0",
      "c=85 a=7FFF d=00 xt=1 prog=0 drv=0", "c=85 a=7FFF d=00 xt=1 prog=1 drv=0",
      "c=85 a=8000 d=00 xt=1 prog=1 drv=0", "c=85 a=8000 d=00 xt=1 prog=1 drv=1",
      "c=83 a=0000 d=00 xt=1 prog=1 drv=1", "c=83 a=0000 d=00 xt=0 prog=1 drv=1",
      "c=83 a=0000 d=00 xt=1 prog=1 drv=1", "c=81 a=0000 d=00 xt=1 prog=1 drv=1",
      "c=81 a=0000 d=00 xt=1 prog=1 drv=0", "c=81 a=0000 d=00 xt=0 prog=1 drv=0",
      "c=81 a=0000 d=00 xt=1 prog=1 drv=0", "c=81 a=0000 d=00 xt=1 prog=1 drv=1",
      "c=83 a=0000 d=00 xt=1 prog=1 drv=1", "c=83 a=0000 d=00 xt=0 prog=1 drv=1",
      "c=83 a=0000 d=00 xt=1 prog=1 drv=1", "c=83 a=0000 d=00 xt=1 prog=1 drv=0",
      "c=81 a=0000 d=00 xt=1 prog=1 drv=0", "c=81 a=0000 d=00 xt=0 prog=1 drv=0",
      "c=81 a=0000 d=00 xt=1 prog=1 drv=0", "c=85 a=0000 d=00 xt=1 prog=1 drv=0",
      "c=81 a=0000 d=00 xt=1 prog=1 drv=0", "c=81 a=0000 d=00 xt=1 prog=0 drv=0",
      "c=81 a=0000 d=00 xt=0 prog=0 drv=0", "c=80 a=0000 d=00 xt=0 prog=0 drv=0"}},
    {"read27c512across", 10, readacross,
     {"c=81 a=0000 d=00 xt=0 prog=0 drv=0", "c=85 a=0000 d=00 xt=0 prog=0 drv=0",
      "c=85 a=0000 d=00 xt=0 prog=1 drv=0", "c=85 a=0000 d=00 xt=0 prog=0 drv=0",
      "c=81 a=0000 d=00 xt=0 prog=0 drv=0", "c=81 a=7FFF d=00 xt=0 prog=0 drv=0",
      "c=81 a=7FFF d=00 xt=0 prog=1 drv=0", "c=81 a=8000 d=00 xt=0 prog=1 drv=0",
      "c=81 a=0000 d=00 xt=0 prog=1 drv=0", "c=81 a=0000 d=00 xt=0 prog=0 drv=0",
      "c=80 a=0000 d=00 xt=0 prog=0 drv=0"}},
    {"read27c512above", 10, readabove,
     {"c=81 a=0000 d=00 xt=0 prog=0 drv=0", "c=85 a=0000 d=00 xt=0 prog=0 drv=0",
      "c=85 a=0000 d=00 xt=0 prog=1 drv=0", "c=81 a=0000 d=00 xt=0 prog=1 drv=0",
      "c=81 a=9001 d=00 xt=0 prog=1 drv=0", "c=81 a=0000 d=00 xt=0 prog=1 drv=0",
      "c=81 a=0000 d=00 xt=0 prog=0 drv=0", "c=80 a=0000 d=00 xt=0 prog=0 drv=0"}},
    {"write2716", 11, writeone,
     {"c=81 a=0000 d=00 xt=0 prog=0 drv=0", "c=85 a=0000 d=00 xt=0 prog=0 drv=0",
      "c=85 a=0000 d=00 xt=0 prog=1 drv=0", "c=85 a=0000 d=00 xt=1 prog=1 drv=0",
      "c=85 a=0000 d=00 xt=1 prog=0 drv=0", "c=81 a=0000 d=00 xt=1 prog=0 drv=0",
      "c=91 a=0000 d=00 xt=1 prog=0 drv=0", "c=91 a=0000 d=00 xt=1 prog=0 drv=1",
      "c=91 a=0000 d=00 xt=1 prog=1 drv=1", "c=91 a=0000 d=00 xt=1 prog=0 drv=1",
      "c=91 a=0000 d=00 xt=1 prog=0 drv=0", "c=91 a=0000 d=00 xt=0 prog=0 drv=0",
      "c=91 a=0000 d=00 xt=1 prog=0 drv=0", "c=91 a=0000 d=00 xt=1 prog=0 drv=1",
      "c=91 a=0000 d=00 xt=1 prog=1 drv=1", "c=91 a=0000 d=00 xt=1 prog=0 drv=1",
      "c=91 a=0000 d=00 xt=1 prog=0 drv=0", "c=91 a=0000 d=00 xt=0 prog=0 drv=0",
      "c=91 a=0000 d=00 xt=1 prog=0 drv=0", "c=81 a=0000 d=00 xt=1 prog=0 drv=0",
      "c=81 a=0000 d=00 xt=0 prog=0 drv=0", "c=80 a=0000 d=00 xt=0 prog=0 drv=0"}},
    {"read2716", 11, readtwo,
     {"c=81 a=0000 d=00 xt=0 prog=0 drv=0", "c=85 a=0000 d=00 xt=0 prog=0 drv=0",
      "c=85 a=0000 d=00 xt=0 prog=1 drv=0", "c=85 a=0000 d=00 xt=0 prog=0 drv=0",
      "c=85 a=0001 d=00 xt=0 prog=0 drv=0", "c=85 a=0000 d=00 xt=0 prog=0 drv=0",
      "c=81 a=0000 d=00 xt=0 prog=0 drv=0", "c=80 a=0000 d=00 xt=0 prog=0 drv=0"}},
    {"write2732", 12, writeone,
     {"c=81 a=0000 d=00 xt=0 prog=0 drv=0", "c=85 a=0000 d=00 xt=0 prog=0 drv=0",
      "c=85 a=0000 d=00 xt=0 prog=1 drv=0", "c=85 a=0000 d=00 xt=0 prog=1 drv=1",
      "c=81 a=0000 d=00 xt=0 prog=1 drv=1", "c=91 a=0000 d=00 xt=0 prog=1 drv=1",
      "c=91 a=0000 d=00 xt=0 prog=0 drv=1", "c=91 a=0000 d=00 xt=0 prog=1 drv=1",
      "c=81 a=0000 d=00 xt=0 prog=1 drv=1", "c=81 a=0000 d=00 xt=0 prog=1 drv=0",
      "c=81 a=0000 d=00 xt=0 prog=0 drv=0", "c=81 a=0000 d=00 xt=0 prog=1 drv=0",
      "c=81 a=0000 d=00 xt=0 prog=1 drv=1", "c=91 a=0000 d=00 xt=0 prog=1 drv=1",
      "c=91 a=0000 d=00 xt=0 prog=0 drv=1", "c=91 a=0000 d=00 xt=0 prog=1 drv=1",
      "c=81 a=0000 d=00 xt=0 prog=1 drv=1", "c=81 a=0000 d=00 xt=0 prog=1 drv=0",
      "c=81 a=0000 d=00 xt=0 prog=0 drv=0", "c=81 a=0000 d=00 xt=0 prog=1 drv=0",
      "c=81 a=0000 d=00 xt=0 prog=0 drv=0", "c=80 a=0000 d=00 xt=0 prog=0 drv=0"}},
    {"read2732", 12, readtwo,
     {"c=81 a=0000 d=00 xt=0 prog=0 drv=0", "c=85 a=0000 d=00 xt=0 prog=0 drv=0",
      "c=85 a=0000 d=00 xt=0 prog=1 drv=0", "c=81 a=0000 d=00 xt=0 prog=1 drv=0",
      "c=81 a=0000 d=00 xt=0 prog=0 drv=0", "c=81 a=0001 d=00 xt=0 prog=0 drv=0",
      "c=81 a=0000 d=00 xt=0 prog=0 drv=0", "c=80 a=0000 d=00 xt=0 prog=0 drv=0"}},
};

// Makes one test per row, named like eproms/epromsequences.LinesInOrder/write27c64, so that a
// single device and operation can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(eproms, epromsequences, ::testing::ValuesIn(rows),
                         [](const auto& info) { return std::string(info.param.name); });

// One case of WriteAtDataSheetTiming: a device, its pulse settings, the traced signals to look at
// and the timed changes expected on them.
struct fastrow {
  const char* name;
  int16_t type;
  // Passed on as rs.pulselength, rs.maxpulses and rs.lastpulsefactor. The length counts in tenths
  // of a millisecond: x = 10 gives the +1000.0 us pulse. One pulse was enough, so z = 3 makes the
  // final pulse 1 x 10 x 3 = 30, the +3000.0 line. With z = 0, as for the 2716, there is no final
  // pulse.
  int16_t x, y, z;                    // the pulse switches
  // Signal names as they stand in the trace; a change on a signal left out here does not show up
  // in the lines.
  std::vector<const char*> pins;      // the lines to show
  // Each line gives the microseconds since the line before it, then the signals that changed at
  // that moment. The first counts from the start of the write, so adding up the steps gives the
  // time of any line.
  std::vector<std::string> lines;
};

// One byte 00h at address 0 written with --fast on virtual time; the
// trace from the write's power-up on, and the report clean.
std::string fastwrite(int16_t type, int16_t x, int16_t y, int16_t z, uint64_t& since) {
  simboard sb;
  // Named before start(), so the run is traced from its beginning; the part ahead of the write is
  // cut off later by means of since.
  sb.tracefile = sb.dir / "run.vcd";
  sb.start(type);
  sb.attach();
  rs.fast = 1;
  rs.quiet = 1;
  rs.pulselength = x;
  rs.maxpulses = y;
  rs.lastpulsefactor = z;
  std::memset(image, 0xFF, sizeof image);
  image[0] = 0x00;
  work.epromimage = image;
  ep.datalength = 1;
  // Taken directly before the write, so attaching the board does not count in the first step. It
  // goes back to the caller, who needs it to cut the trace.
  since = sim::now();
  epromwrite();
  work.epromimage = nullptr;
  // The run is ended before the chip's memory, the report and the trace file are looked at, so
  // they describe the finished write.
  sb.stop();
  // These checks are EXPECT and not ASSERT because GoogleTest's fatal assertions only work in
  // functions returning void. A failure here is recorded and the caller still compares the trace.
  EXPECT_EQ(ep.cycleok, 1);
  // Looks into the simulated chip itself: cycleok is the program's own verdict, this is what the
  // cell holds.
  EXPECT_EQ(sb.memory().at(0), 0x00);
  EXPECT_EQ(sb.report("errors"), "0") << sb.reporttext();
  EXPECT_EQ(sb.report("warnings"), "0") << sb.reporttext();
  // Hands back the text, not the path, since the board object that owns the directory ends with
  // this function.
  return testkit::readfile(sb.tracefile);
}

// Needs no set-up of its own: fastwrite builds the board and sets every option for each case.
class epromfast : public ::testing::TestWithParam<fastrow> {};

// Compares exact text, tenths of a microsecond included. That is possible because the simulator
// runs on virtual time, where the waits do not depend on the speed or load of the machine.
TEST_P(epromfast, WriteAtDataSheetTiming) {
  const fastrow& r = GetParam();
  uint64_t since = 0;
  const std::string vcd = fastwrite(r.type, r.x, r.y, r.z, since);
  const std::vector<std::string> got = timedlines(vcd, since, r.pins);
  // Rebuilds the actual lines in the form of the table below, quoted and with commas, so that a
  // failure message can be held against the row line by line.
  std::string all;
  for (const auto& l : got) all += "      \"" + l + "\",\n";
  EXPECT_EQ(got, r.lines) << all;
}

// The 27C256's /E is the mode line M1. With --fast the mode value that
// ends the pulse is shifted into the chain while the pulse runs (the
// control register's writes between /E's edges) and latched at its end,
// so the transfer does not lengthen the pulse: the first is 1.0 ms exactly.
TEST(epromfastchain, The27C256ChainTransferSitsInsideItsPulse) {
  // Only /E and the control register are taken from the trace: the other signals would add nothing
  // to the two things measured, the pulse's length and the register writes within it.
  uint64_t since = 0;
  const std::string vcd = fastwrite(type27c256, 10, 15, 3, since);
  static constexpr const char* pins[] = {"nE_20", "control_reg"};
  const std::vector<std::string> got = timedlines(vcd, since, pins);
  // The first fall of /E is the start of the first pulse, because the set-up before it only raises
  // the line, as the write27c256 row shows.
  const auto fall = std::find_if(got.begin(), got.end(), [](const std::string& l) {
    return l.find("nE_20=0") != std::string::npos;
  });
  // Fatal, because the search below starts at fall + 1, which is not a valid position if nothing
  // was found.
  ASSERT_NE(fall, got.end());
  // Starts behind the fall, so it finds the end of this pulse and not the rise during set-up.
  const auto rise = std::find_if(fall + 1, got.end(), [](const std::string& l) {
    return l.find("nE_20=1") != std::string::npos;
  });
  ASSERT_NE(rise, got.end());
  double us = 0;
  int writes = 0;
  // A line's time is the gap to the line before it. The pulse is therefore the sum of the gaps
  // after the fall, up to and including the rise; the fall's own gap belongs to the wait ahead of
  // the pulse.
  for (auto l = fall + 1; l != rise + 1; ++l) {
    // Skips the plus sign; stod then stops at the space before the first signal name.
    us += std::stod(l->substr(1));
    // A control write at the moment of the rise is left out, since it ends the pulse and is not
    // part of the transfer running inside it.
    if (l != rise && l->find("control_reg=") != std::string::npos) ++writes;
  }
  // The gaps are decimal fractions summed in binary, so the comparison allows for rounding in the
  // last places. A transfer done after the wait, and not within it, would show here as a longer
  // pulse.
  EXPECT_DOUBLE_EQ(us, 1000.0);
  // Clocking a bit takes a line up and down again, two writes, so eight bits make at least 16. A
  // lower bound is enough, as further control writes may fall inside the pulse. If the transfer
  // moved out of the pulse the count would drop below it even with the length still right.
  EXPECT_GE(writes, 8 * 2) << "eight bits clocked in";
}

// Against the data sheets: Ucc 10 ms and Upp 1 ms before the rest, data
// on the bus 2 us and more before the pulse, each pulse exactly its
// length (1.0 ms, then the final 3 ms per pulse needed; the 2716's
// 50 ms), data held 2 us after it. The 27C256's set-up is its chain
// transfer (50 us on virtual time); the 27C512's /G/VPP rises to 12.5 V
// 20 us before /E falls, leaves it 2 us after /E rises and settles 20 us
// before the read back takes /E low; the 2716's outside supply settles
// 20 us on and 500 us off.
const fastrow fastrows[] = {
    {"write27c256", type27c256, 10, 15, 3,
     {"VCC", "VPP_1", "nE_20", "nG_22", "A14_27", "data_driver", "Q", "data_bus"},
     {"+49.0 VCC=1 Q=FF",
      "+10051.0 VPP_1=5",
      "+2.0 A14_27=1",
      "+1050.0 nE_20=1 Q=z",
      "+2.0 nG_22=1",
      "+1.0 A14_27=0",
      "+50.0 VPP_1=12.5",
      "+1002.0 data_driver=1 data_bus=0",
      "+50.0 nE_20=0",
      "+1000.0 nE_20=1",
      "+4.0 data_driver=0 data_bus=FF",
      "+1.0 data_bus=0 nG_22=0 Q=0",
      "+43.0 data_bus=FF nG_22=1 Q=z",
      "+1.0 data_driver=1 data_bus=0",
      "+50.0 nE_20=0",
      "+3000.0 nE_20=1",
      "+4.0 data_driver=0 data_bus=FF",
      "+1.0 data_bus=0 nG_22=0 Q=0",
      "+43.0 data_bus=FF nG_22=1 Q=z",
      "+50.0 VPP_1=0",
      "+1052.0 nE_20=0",
      "+3.0 data_bus=0 nG_22=0 Q=0",
      "+1051.0 data_bus=FF VCC=0 Q=z"}},
    {"write27c512", type27c512, 10, 15, 3,
     {"VCC", "nG_VPP_22", "nE_20", "A15_1", "data_driver", "Q", "data_bus"},
     {"+49.0 VCC=1 Q=FF",
      "+10051.0 nG_VPP_22=5 Q=z",
      "+2.0 A15_1=1",
      "+1001.0 nE_20=1",
      "+1.0 A15_1=0",
      "+1001.0 data_driver=1 data_bus=0",
      "+50.0 nG_VPP_22=12.5",
      "+22.0 nE_20=0",
      "+1000.0 nE_20=1",
      "+52.0 nG_VPP_22=0",
      "+22.0 data_driver=0 data_bus=FF",
      "+1.0 data_bus=0 nE_20=0 Q=0",
      "+43.0 data_bus=FF nE_20=1 Q=z",
      "+1.0 data_driver=1 data_bus=0",
      "+50.0 nG_VPP_22=12.5",
      "+22.0 nE_20=0",
      "+3000.0 nE_20=1",
      "+3.0 data_driver=0 data_bus=FF",
      "+50.0 nG_VPP_22=0",
      "+22.0 data_bus=0 nE_20=0 Q=0",
      "+43.0 data_bus=FF nE_20=1 Q=z",
      "+50.0 nG_VPP_22=5",
      "+71.0 nG_VPP_22=0",
      "+1004.0 data_bus=0 nE_20=0 Q=0",
      "+1051.0 data_bus=FF VCC=0 Q=z"}},
    {"write2716", type2716, 500, 1, 0,
     {"VCC", "VPP_21", "outside_supply", "CE_PGM_18", "nOE_20", "data_driver", "Q", "data_bus"},
     {"+49.0 VCC=1 Q=FF",
      "+10051.0 VPP_21=5",
      "+2.0 CE_PGM_18=1 Q=z",
      "+1001.0 nOE_20=1",
      "+1.0 CE_PGM_18=0",
      "+50.0 VPP_21=0",
      "+71.0 VPP_21=25 outside_supply=1",
      "+22.0 data_driver=1 data_bus=0",
      "+3.0 CE_PGM_18=1",
      "+50000.0 CE_PGM_18=0",
      "+3.0 data_driver=0 data_bus=FF",
      "+1.0 data_bus=0 nOE_20=0 Q=0",
      "+43.0 data_bus=FF nOE_20=1 Q=z",
      "+1.0 data_bus=0 nOE_20=0 Q=0",
      "+43.0 data_bus=FF nOE_20=1 Q=z",
      "+70.0 outside_supply=0",
      "+504.0 data_bus=0 VPP_21=0 nOE_20=0 Q=0",
      "+1051.0 data_bus=FF VCC=0 Q=z"}},
};

// The row names may repeat those of epromsequences, because the suite is part of the full name:
// eproms/epromfast.WriteAtDataSheetTiming/write27c256.
INSTANTIATE_TEST_SUITE_P(eproms, epromfast, ::testing::ValuesIn(fastrows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
