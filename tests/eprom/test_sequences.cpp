// The line sequence of each EPROM type as the chip side sees it, decoded
// from the recorded register writes: the set-up of a read and of a write,
// the pulse and read back, and the top address line at the boundary.
#include <gtest/gtest.h>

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
#include "tests/resetstate.h"

namespace {

constexpr uint16_t dataport = 0x378;

// The read-back line gives data bits of 0: every byte reads 00h.
uint8_t zeroreader(uint16_t) { return 0xBF; }

struct seqrow {
  const char* name;
  int16_t type;
  void (*op)();
  std::vector<std::string> states;
};

uint8_t image[65536];

class epromsequences : public ::testing::TestWithParam<seqrow> {
 protected:
  void SetUp() override {
    resetstate();
    selectrow(*rowoftype(devtype(GetParam().type)));
    std::memset(image, 0xFF, sizeof image);
    img.epromimage = image;
    pc::iorecordstart(zeroreader);
    rs.portbase = dataport;
    portinit();
  }
  void TearDown() override {
    pc::iorecordstop();
    img.epromimage = nullptr;
  }
};

TEST_P(epromsequences, LinesInOrder) {
  chaindecoder dec;
  dec.feed(pc::iorecorded());
  pc::iorecorded().clear();
  GetParam().op();
  std::vector<std::string> got = dec.feed(pc::iorecorded());
  EXPECT_EQ(got, GetParam().states);
}

// One byte 00h at address 0: it reads back right after the first pulse,
// so it gets one 1.0 ms pulse and the 3.0 ms final pulse.
void writeone() {
  image[0] = 0x00;
  ep.datalength = 1;
  epromwrite();
}

// Two bytes on both sides of the top address line's boundary.
void writeacross() {
  const uint32_t top = dev.devicetype == type27c256 ? 0x4000 : 0x8000;
  image[top - 1] = 0x00;
  image[top] = 0x00;
  ep.datalength = top + 1;
  epromwrite();
}

void readtwo() { epromwalk(0, 2, walkread); }

void readacross() {
  const uint32_t top = dev.devicetype == type27c256 ? 0x4000 : 0x8000;
  epromwalk(top - 1, top + 1, walkread);
}

// A check that restarts after a failure above the boundary: A14 of the
// 27C256 or A15 of the 27C512 goes high in the set-up, before the first
// address.
void readabove() {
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

INSTANTIATE_TEST_SUITE_P(eproms, epromsequences, ::testing::ValuesIn(rows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
