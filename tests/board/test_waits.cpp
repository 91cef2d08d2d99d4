// The programmed waits of every line operation and device procedure, as
// the simulator counts them: ms delays and passes of the counting loop.
// With no port pause and 100 passes per 10 us unit, the passes are the
// 10 us units times 100; with the pause, every port write adds its
// commconst + 1 passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/iorecord.h"
#include "simboard.h"

namespace {

struct waitrow {
  const char* name;
  int16_t type;
  void (*op)();
  unsigned ms;      // ms delays
  unsigned units;   // 10 us units
};

// Three bytes to program or read back.
void threebytes() {
  std::memset(img.imagebuffer, 0x5A, sizeof img.imagebuffer);
  img.datalength = 3;
}

// The socket up and in write mode, for the steps around a strobe.
void writemode() {
  poweron();
  setmode(14);
}

// READY at once; the read-back line gives data bits of 0.
uint8_t readyreader(uint16_t) { return 0xBF; }

// The row's part on the board, no port pause yet, 100 passes per unit.
class waits : public ::testing::TestWithParam<waitrow> {
 protected:
  void SetUp() override {
    sb.start(GetParam().type);
    rs.commconst = -1;
    timing.timeconst = 99;
    sb.attach();
    threebytes();
  }
  simboard sb;
};

TEST_P(waits, CountTheirProgrammedWaits) {
  const waitrow& r = GetParam();
  r.op();
  sb.stop();
  EXPECT_EQ(sb.report("delayms"), std::to_string(r.ms));
  EXPECT_EQ(sb.report("loops"), std::to_string(r.units * 100));
}

// The writes go to the recording space, which counts them; the simulator's
// virtual clock still counts the waits.
TEST_P(waits, PauseAfterEveryPortWrite) {
  const waitrow& r = GetParam();
  constexpr int32_t pause = 6;
  rs.commconst = pause;
  pc::iorecordstart(readyreader);
  r.op();
  const auto& rec = pc::iorecorded();
  const auto writes =
      std::count_if(rec.begin(), rec.end(), [](const pc::ioaccess& a) { return a.write; });
  pc::iorecordstop();
  sb.stop();
  EXPECT_EQ(sb.report("loops"), std::to_string(r.units * 100 + writes * (pause + 1)));
}

// Power-up 50 + 50 ms, power-down 50 + 50 + 50 ms, Ucc again and Upp
// 50 + 50 ms; per byte 50 us before the strobe, the 100 us strobe, 1 ms
// before READY is read, 100 us after Upp falls to 5 V.
const waitrow rows[] = {
    {"uccset", 2, uccset, 50, 0},
    {"uccres", 2, uccres, 50, 0},
    {"upp5set", 2, upp5set, 0, 0},
    {"upp12set", 2, upp12set, 0, 0},
    {"uppres", 2, uppres, 50, 0},
    {"uppoff", 2, uppoff, 0, 50},
    {"uppon", 2, uppon, 0, 5},
    {"upp5on", 2, upp5on, 0, 10},
    {"uccuppon", 2, uccuppon, 100, 0},
    {"poweron", 2, poweron, 100, 0},
    {"poweroff", 2, poweroff, 150, 0},
    {"upponfivevolt", 5, uppon, 0, 5},
    {"upp5onfivevolt", 5, upp5on, 0, 10},
    {"bytestrobe20", 2, [] { writemode(); strobe(false); }, 100, 10},
    {"bytestrobe40", 3, [] { writemode(); strobe(false); }, 100, 10},
    {"erasestrobe", 2, [] { writemode(); strobe(true); }, 130, 0},
    {"waitready", 2, [] { writemode(); waitready(); }, 101, 0},
    {"progbyte20", 2, [] { writemode(); uccuppon(); dataoutset(); progbyte(0, 0x12); },
     201, 25},
    {"progbyte40fivevolt", 14,
     [] { writemode(); uccuppon(); dataoutset(); progbyte(0x2000, 0x12); }, 201, 25},
    {"writepass20", 2, writepass, 353, 75},
    {"writepass40", 3, writepass, 403, 75},
    {"writepass40fivevolt", 5, writepass, 403, 75},
    {"writepass55", 13, writepass, 403, 75},
    {"readpass20", 15, readpass, 250, 0},
    {"readpass40", 4, readpass, 250, 0},
    {"chiperase20", 1, chiperase, 380, 0},
    {"chiperase40", 6, chiperase, 380, 0},
    {"lock1of20", 2, [] { writelock(1); }, 351, 10},
    {"lock2of40", 3, [] { writelock(2); }, 351, 10},
    {"lock3of20", 2, [] { writelock(3); }, 250, 0},
    {"lock3of40", 14, [] { writelock(3); }, 351, 10},
    {"signature20", 2, readsignature, 250, 0},
    {"signature40", 13, readsignature, 250, 0},
    {"boardcheck", 2, [] { boardcheck(); }, 20, 0},
};

INSTANTIATE_TEST_SUITE_P(lines, waits, ::testing::ValuesIn(rows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
