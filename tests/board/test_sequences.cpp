// The line sequence of each device procedure as the chip side sees it,
// decoded from the recorded register writes: the order of supply,
// programming voltage, mode, driver, XT and PROG around the strobes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/settings.h"
#include "board/detect.h"
#include "board/port.h"
#include "board/timing.h"
#include "catalog/catalog.h"
#include "chaindecode.h"
#include "devices/at89.h"
#include "image/image.h"
#include "platform/iorecord.h"
#include "tests/resetstate.h"

namespace {

// The base address that SetUp puts into rs.portbase before portinit. 0x378 is the customary base
// of a PC's first parallel port. readyreader ignores the port it is asked for, so reads give the
// same answer whatever the base is.
constexpr uint16_t dataport = 0x378;

// READY at once; the read-back line gives data bits of 0.
uint8_t readyreader(uint16_t) { return 0xBF; }

// One procedure on one device type, with the full list of line states it must produce. A new row
// in the table below becomes a test of its own with no other code to change.
struct seqrow {
  // Becomes the last part of the test's name, so it must be unique among the rows and hold only
  // letters, digits and underscores, as GoogleTest demands.
  const char* name;
  // Picks the catalogue row, and with it the pin count and programming voltage the procedure works
  // by. Types 3 and 5 both have 40-pin rows here, but the write for 3 goes from c=F5 to c=F3 for
  // the strobe, while the one for 5 stays at c=F5 with address bit 15 clear.
  int16_t type;
  // A plain function pointer: procedures without arguments go in directly, and writelock gets its
  // lock bit through a lambda, which converts only because it captures nothing.
  void (*op)();
  // The states in order, starting with the first change after portinit and ending with the supply
  // off at c=80. To read a control byte, split it up: F3 is 80 + 70 + 02 + 01, so LED, mode bits 4
  // to 6, 12 V and Ucc; F5 has 04 in place of 02, so the same mode at 5 V.
  std::vector<std::string> states;
};

// Gives each row a freshly reset program state, a selected device and a running record of port
// writes. The procedures take their device, settings and data from globals, so whatever a row
// depends on has to be set in SetUp.
class sequences : public ::testing::TestWithParam<seqrow> {
 protected:
  // The order matters: the reset comes first so that it cannot undo the later settings, the device
  // is selected before its pin count is asked for, and the port base is set before portinit uses
  // the port.
  void SetUp() override {
    resetstate();
    // The lookup result is dereferenced directly, so a row's type must be one the catalogue knows.
    selectrow(*rowoftype(devtype(GetParam().type)));
    // The two families power up differently: the 20-pin rows begin with c=81 and xt=0, while the
    // 40-pin rows expect xt=1 at c=80, before Ucc comes on.
    if (is20pin()) rs.xtpowerup = 0;
    // Every byte is the same, so the write rows show d=5A wherever in the buffer the procedure
    // takes its byte from.
    std::memset(img.imagebuffer, 0x5A, sizeof img.imagebuffer);
    // One byte keeps a write row to a single strobe; a longer length would add a further strobe
    // and address step for each byte.
    img.datalength = 1;
    // Recording has to run before portinit, because the test decodes those first writes to learn
    // where the lines stand when the procedure begins.
    pc::iorecordstart(readyreader);
    rs.portbase = dataport;
    portinit();
  }
  // GoogleTest calls this after a failed expectation too, so the recording does not run on into
  // the next test. The globals keep their values until the next SetUp resets them.
  void TearDown() override { pc::iorecordstop(); }
};

// Decodes the record in two parts with one decoder: first the writes of portinit, for the starting
// levels, then those of the procedure, whose states are compared with the row.
TEST_P(sequences, LinesInOrder) {
  chaindecoder dec;
  // The returned states are dropped on purpose: this call only brings the decoder to the levels
  // portinit left, so that the next one starts from them.
  dec.feed(pc::iorecorded());
  // Without this the second feed would decode the portinit writes again, ahead of those of the
  // procedure.
  pc::iorecorded().clear();
  GetParam().op();
  std::vector<std::string> got = dec.feed(pc::iorecorded());
  // Compares length, order and text together, so an extra, missing or swapped line change fails
  // the row even if the lines end at the right levels.
  EXPECT_EQ(got, GetParam().states);
}

// c: the latched control byte (LED 80, Ucc 01, 12 V 02, 5 V 04, mode in
// bits 3-6), a and d: the latched address and data, xt and prog: 1 while
// the line is active (after xtset, progset), drv: the data driver. One
// byte to write or read.
const seqrow rows[] = {
    {"writepass20", 2, writepass,
     {"c=81 a=0000 d=00 xt=0 prog=0 drv=0", "c=81 a=0000 d=00 xt=0 prog=1 drv=0",
      "c=85 a=0000 d=00 xt=0 prog=1 drv=0", "c=F5 a=0000 d=00 xt=0 prog=1 drv=0",
      "c=F3 a=8000 d=00 xt=0 prog=1 drv=0", "c=F3 a=8000 d=00 xt=0 prog=1 drv=1",
      "c=F3 a=8000 d=5A xt=0 prog=1 drv=1", "c=F3 a=8000 d=5A xt=0 prog=0 drv=1",
      "c=F3 a=8000 d=5A xt=0 prog=1 drv=1", "c=F5 a=8000 d=5A xt=0 prog=1 drv=1",
      "c=F5 a=8000 d=5A xt=1 prog=1 drv=1", "c=F5 a=8000 d=5A xt=0 prog=1 drv=1",
      "c=F5 a=8000 d=5A xt=0 prog=1 drv=0", "c=F5 a=0000 d=00 xt=0 prog=1 drv=0",
      "c=85 a=0000 d=00 xt=0 prog=1 drv=0", "c=85 a=0000 d=00 xt=0 prog=0 drv=0",
      "c=81 a=0000 d=00 xt=0 prog=0 drv=0", "c=80 a=0000 d=00 xt=0 prog=0 drv=0"}},
    {"writepass40", 3, writepass,
     {"c=80 a=0000 d=00 xt=1 prog=0 drv=0", "c=81 a=0000 d=00 xt=1 prog=0 drv=0",
      "c=81 a=0000 d=00 xt=1 prog=1 drv=0", "c=85 a=0000 d=00 xt=1 prog=1 drv=0",
      "c=85 a=0000 d=00 xt=0 prog=1 drv=0", "c=F5 a=0000 d=00 xt=0 prog=1 drv=0",
      "c=F5 a=0000 d=00 xt=1 prog=1 drv=0", "c=F5 a=0000 d=00 xt=1 prog=1 drv=1",
      "c=F3 a=8000 d=00 xt=1 prog=1 drv=1", "c=F3 a=0000 d=5A xt=1 prog=1 drv=1",
      "c=F3 a=8000 d=5A xt=1 prog=1 drv=1", "c=F3 a=8000 d=5A xt=0 prog=1 drv=1",
      "c=F3 a=8000 d=5A xt=1 prog=1 drv=1", "c=F5 a=8000 d=5A xt=1 prog=1 drv=1",
      "c=F1 a=8000 d=5A xt=1 prog=1 drv=1", "c=F1 a=8000 d=5A xt=1 prog=1 drv=0",
      "c=81 a=0000 d=00 xt=1 prog=1 drv=0", "c=81 a=0000 d=00 xt=1 prog=0 drv=0",
      "c=81 a=0000 d=00 xt=0 prog=0 drv=0", "c=80 a=0000 d=00 xt=0 prog=0 drv=0"}},
    {"writepass40fivevolt", 5, writepass,
     {"c=80 a=0000 d=00 xt=1 prog=0 drv=0", "c=81 a=0000 d=00 xt=1 prog=0 drv=0",
      "c=81 a=0000 d=00 xt=1 prog=1 drv=0", "c=85 a=0000 d=00 xt=1 prog=1 drv=0",
      "c=85 a=0000 d=00 xt=0 prog=1 drv=0", "c=F5 a=0000 d=00 xt=0 prog=1 drv=0",
      "c=F5 a=0000 d=00 xt=1 prog=1 drv=0", "c=F5 a=0000 d=00 xt=1 prog=1 drv=1",
      "c=F5 a=0000 d=5A xt=1 prog=1 drv=1", "c=F5 a=0000 d=5A xt=0 prog=1 drv=1",
      "c=F5 a=0000 d=5A xt=1 prog=1 drv=1", "c=F1 a=0000 d=5A xt=1 prog=1 drv=1",
      "c=F1 a=0000 d=5A xt=1 prog=1 drv=0", "c=81 a=0000 d=00 xt=1 prog=1 drv=0",
      "c=81 a=0000 d=00 xt=1 prog=0 drv=0", "c=81 a=0000 d=00 xt=0 prog=0 drv=0",
      "c=80 a=0000 d=00 xt=0 prog=0 drv=0"}},
    {"readpass20", 2, readpass,
     {"c=81 a=0000 d=00 xt=0 prog=0 drv=0", "c=81 a=0000 d=00 xt=0 prog=1 drv=0",
      "c=85 a=0000 d=00 xt=0 prog=1 drv=0", "c=E5 a=0000 d=00 xt=0 prog=1 drv=0",
      "c=E5 a=0000 d=00 xt=1 prog=1 drv=0", "c=E5 a=0000 d=00 xt=0 prog=1 drv=0",
      "c=E5 a=0000 d=00 xt=0 prog=0 drv=0", "c=85 a=0000 d=00 xt=0 prog=0 drv=0",
      "c=81 a=0000 d=00 xt=0 prog=0 drv=0", "c=80 a=0000 d=00 xt=0 prog=0 drv=0"}},
    {"readpass40", 3, readpass,
     {"c=80 a=0000 d=00 xt=1 prog=0 drv=0", "c=81 a=0000 d=00 xt=1 prog=0 drv=0",
      "c=81 a=0000 d=00 xt=1 prog=1 drv=0", "c=85 a=0000 d=00 xt=1 prog=1 drv=0",
      "c=85 a=0000 d=00 xt=0 prog=1 drv=0", "c=E5 a=0000 d=00 xt=0 prog=1 drv=0",
      "c=E5 a=0000 d=00 xt=1 prog=1 drv=0", "c=E5 a=0000 d=00 xt=0 prog=1 drv=0",
      "c=E5 a=0000 d=00 xt=0 prog=0 drv=0", "c=85 a=0000 d=00 xt=0 prog=0 drv=0",
      "c=81 a=0000 d=00 xt=0 prog=0 drv=0", "c=80 a=0000 d=00 xt=0 prog=0 drv=0"}},
    {"chiperase20", 2, chiperase,
     {"c=81 a=0000 d=00 xt=0 prog=0 drv=0", "c=81 a=0000 d=00 xt=0 prog=1 drv=0",
      "c=85 a=0000 d=00 xt=0 prog=1 drv=0", "c=8D a=0000 d=00 xt=0 prog=1 drv=0",
      "c=8B a=8000 d=00 xt=0 prog=1 drv=0", "c=8B a=8000 d=00 xt=0 prog=0 drv=0",
      "c=8B a=8000 d=00 xt=0 prog=1 drv=0", "c=8D a=0000 d=00 xt=0 prog=1 drv=0",
      "c=85 a=0000 d=00 xt=0 prog=1 drv=0", "c=85 a=0000 d=00 xt=0 prog=0 drv=0",
      "c=81 a=0000 d=00 xt=0 prog=0 drv=0", "c=80 a=0000 d=00 xt=0 prog=0 drv=0"}},
    {"chiperase40", 3, chiperase,
     {"c=80 a=0000 d=00 xt=1 prog=0 drv=0", "c=81 a=0000 d=00 xt=1 prog=0 drv=0",
      "c=81 a=0000 d=00 xt=1 prog=1 drv=0", "c=85 a=0000 d=00 xt=1 prog=1 drv=0",
      "c=85 a=0000 d=00 xt=0 prog=1 drv=0", "c=8D a=0000 d=00 xt=0 prog=1 drv=0",
      "c=8D a=0000 d=00 xt=1 prog=1 drv=0", "c=8B a=8000 d=00 xt=1 prog=1 drv=0",
      "c=8B a=8000 d=00 xt=0 prog=1 drv=0", "c=8B a=8000 d=00 xt=1 prog=1 drv=0",
      "c=8D a=0000 d=00 xt=1 prog=1 drv=0", "c=85 a=0000 d=00 xt=1 prog=1 drv=0",
      "c=85 a=0000 d=00 xt=1 prog=0 drv=0", "c=85 a=0000 d=00 xt=0 prog=0 drv=0",
      "c=81 a=0000 d=00 xt=0 prog=0 drv=0", "c=80 a=0000 d=00 xt=0 prog=0 drv=0"}},
    {"lock1of20", 2, [] { writelock(1); },
     {"c=81 a=0000 d=00 xt=0 prog=0 drv=0", "c=81 a=0000 d=00 xt=0 prog=1 drv=0",
      "c=85 a=0000 d=00 xt=0 prog=1 drv=0", "c=FD a=0000 d=00 xt=0 prog=1 drv=0",
      "c=FB a=8000 d=00 xt=0 prog=1 drv=0", "c=FB a=8000 d=00 xt=0 prog=0 drv=0",
      "c=FB a=8000 d=00 xt=0 prog=1 drv=0", "c=FD a=0000 d=00 xt=0 prog=1 drv=0",
      "c=85 a=0000 d=00 xt=0 prog=1 drv=0", "c=85 a=0000 d=00 xt=0 prog=0 drv=0",
      "c=81 a=0000 d=00 xt=0 prog=0 drv=0", "c=80 a=0000 d=00 xt=0 prog=0 drv=0"}},
    {"lock2of40", 3, [] { writelock(2); },
     {"c=80 a=0000 d=00 xt=1 prog=0 drv=0", "c=81 a=0000 d=00 xt=1 prog=0 drv=0",
      "c=81 a=0000 d=00 xt=1 prog=1 drv=0", "c=85 a=0000 d=00 xt=1 prog=1 drv=0",
      "c=85 a=0000 d=00 xt=0 prog=1 drv=0", "c=9D a=0000 d=00 xt=0 prog=1 drv=0",
      "c=9D a=0000 d=00 xt=1 prog=1 drv=0", "c=9B a=8000 d=00 xt=1 prog=1 drv=0",
      "c=9B a=8000 d=00 xt=0 prog=1 drv=0", "c=9B a=8000 d=00 xt=1 prog=1 drv=0",
      "c=9D a=0000 d=00 xt=1 prog=1 drv=0", "c=85 a=0000 d=00 xt=1 prog=1 drv=0",
      "c=85 a=0000 d=00 xt=1 prog=0 drv=0", "c=85 a=0000 d=00 xt=0 prog=0 drv=0",
      "c=81 a=0000 d=00 xt=0 prog=0 drv=0", "c=80 a=0000 d=00 xt=0 prog=0 drv=0"}},
    {"signature20", 2, readsignature,
     {"c=81 a=0000 d=00 xt=0 prog=0 drv=0", "c=81 a=0000 d=00 xt=0 prog=1 drv=0",
      "c=85 a=0000 d=00 xt=0 prog=1 drv=0", "c=85 a=0000 d=00 xt=1 prog=1 drv=0",
      "c=85 a=0000 d=00 xt=0 prog=1 drv=0", "c=85 a=0000 d=00 xt=1 prog=1 drv=0",
      "c=85 a=0000 d=00 xt=0 prog=1 drv=0", "c=85 a=0000 d=00 xt=1 prog=1 drv=0",
      "c=85 a=0000 d=00 xt=0 prog=1 drv=0", "c=85 a=0000 d=00 xt=0 prog=0 drv=0",
      "c=81 a=0000 d=00 xt=0 prog=0 drv=0", "c=80 a=0000 d=00 xt=0 prog=0 drv=0"}},
    {"signature40", 3, readsignature,
     {"c=80 a=0000 d=00 xt=1 prog=0 drv=0", "c=81 a=0000 d=00 xt=1 prog=0 drv=0",
      "c=81 a=0000 d=00 xt=1 prog=1 drv=0", "c=85 a=0000 d=00 xt=1 prog=1 drv=0",
      "c=85 a=0000 d=00 xt=0 prog=1 drv=0", "c=85 a=0000 d=00 xt=1 prog=1 drv=0",
      "c=85 a=0030 d=00 xt=1 prog=1 drv=0", "c=85 a=0031 d=00 xt=1 prog=1 drv=0",
      "c=85 a=0032 d=00 xt=1 prog=1 drv=0", "c=85 a=0032 d=00 xt=0 prog=1 drv=0",
      "c=85 a=0032 d=00 xt=0 prog=0 drv=0", "c=85 a=0000 d=00 xt=0 prog=0 drv=0",
      "c=81 a=0000 d=00 xt=0 prog=0 drv=0", "c=80 a=0000 d=00 xt=0 prog=0 drv=0"}},
};

// Makes one test per row, named after it, such as procedures/sequences.LinesInOrder/writepass20,
// so that a single procedure can be run with a filter.
INSTANTIATE_TEST_SUITE_P(procedures, sequences, ::testing::ValuesIn(rows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
