// Each chip procedure of the small edition as the socket sees it: the
// lines decoded from the recorded register writes, one byte to write or
// read. The write holds Upp until the chip is ready again after the
// strobe; the lock keeps its READY look inside the strobe.
#include <gtest/gtest.h>

#include <string>
#include <optional>
#include <vector>

#include "small/at89.h"
#include "smalltest.h"

namespace {

// READY at once, data bits 0.
uint8_t readyreader(uint16_t) { return 0x00; }

// One procedure and the lines it must leave. Only changes are listed, counted from the all-off
// state the decoder begins with, so a repeated load of the same latch value has no entry.
struct seqrow {
  const char* name;
  void (*op)();
  std::vector<std::string> lines;
};

class smallsequences : public ::testing::TestWithParam<seqrow> {
 protected:
  void SetUp() override {
    smalltest::resetstate();
    // Has to match the base address built into linedecoder, which ignores writes to other ports.
    kandip::setports(0x378);
    // The byte the write row programs. It goes to the port bit-reversed, 35h as ACh, and the
    // decoder turns it back, so the row shows d=35.
    kandip::img.imagebuffer[0] = 0x35;
    rec_.emplace(readyreader);
  }
  // Ends the recording and stops the simulated PC, so that the next row can start its own.
  void TearDown() override { rec_.reset(); }
  std::optional<smalltest::recording> rec_;
};

TEST_P(smallsequences, linesinorder) {
  smalltest::keyinput none("");
  smalltest::linedecoder dec;
  GetParam().op();
  // The whole list is compared, so an extra line, a missing one or a changed order fails. The
  // length of the waits is not seen here.
  EXPECT_EQ(dec.feed(pc::iorecorded()), GetParam().lines);
}

// The decoder's start state, and the last line of each row but write, whose data latch keeps 35h
// after power-off. It must stand before rows, which copies it during start-up.
const std::string off = "ucc=0 upp=0 m=0 drv=0 d=00 prog=0 xt=0";

// In each row Ucc rises before PROG and falls after it. In write, Upp falls only once PROG is back
// at 1, and the XT pulse comes after that. The looptest row gets 0 back instead of 55h, so no AAh
// line follows.
const seqrow rows[] = {
    {"erase", kandip::chiperase,
     {"ucc=1 upp=0 m=0 drv=0 d=00 prog=0 xt=0", "ucc=1 upp=0 m=0 drv=0 d=00 prog=1 xt=0",
      "ucc=1 upp=0 m=1 drv=0 d=00 prog=1 xt=0", "ucc=1 upp=1 m=1 drv=0 d=00 prog=1 xt=0",
      "ucc=1 upp=1 m=1 drv=0 d=00 prog=0 xt=0", "ucc=1 upp=1 m=1 drv=0 d=00 prog=1 xt=0",
      "ucc=1 upp=0 m=1 drv=0 d=00 prog=1 xt=0", "ucc=1 upp=0 m=0 drv=0 d=00 prog=1 xt=0",
      "ucc=1 upp=0 m=0 drv=0 d=00 prog=0 xt=0", off}},
    {"write", [] { kandip::writepass(1); },
     {"ucc=1 upp=0 m=0 drv=0 d=00 prog=0 xt=0", "ucc=1 upp=0 m=0 drv=0 d=00 prog=1 xt=0",
      "ucc=1 upp=0 m=6 drv=0 d=00 prog=1 xt=0", "ucc=1 upp=1 m=6 drv=0 d=00 prog=1 xt=0",
      "ucc=1 upp=1 m=6 drv=1 d=00 prog=1 xt=0", "ucc=1 upp=1 m=6 drv=1 d=35 prog=1 xt=0",
      "ucc=1 upp=1 m=6 drv=1 d=35 prog=0 xt=0", "ucc=1 upp=1 m=6 drv=1 d=35 prog=1 xt=0",
      "ucc=1 upp=0 m=6 drv=1 d=35 prog=1 xt=0", "ucc=1 upp=0 m=6 drv=1 d=35 prog=1 xt=1",
      "ucc=1 upp=0 m=6 drv=1 d=35 prog=1 xt=0", "ucc=1 upp=0 m=6 drv=0 d=35 prog=1 xt=0",
      "ucc=1 upp=0 m=0 drv=0 d=35 prog=1 xt=0", "ucc=1 upp=0 m=0 drv=0 d=35 prog=0 xt=0",
      "ucc=0 upp=0 m=0 drv=0 d=35 prog=0 xt=0"}},
    {"read", [] { kandip::readpass(1); },
     {"ucc=1 upp=0 m=0 drv=0 d=00 prog=0 xt=0", "ucc=1 upp=0 m=0 drv=0 d=00 prog=1 xt=0",
      "ucc=1 upp=0 m=4 drv=0 d=00 prog=1 xt=0", "ucc=1 upp=0 m=4 drv=0 d=00 prog=1 xt=1",
      "ucc=1 upp=0 m=4 drv=0 d=00 prog=1 xt=0", "ucc=1 upp=0 m=4 drv=0 d=00 prog=0 xt=0",
      "ucc=1 upp=0 m=0 drv=0 d=00 prog=0 xt=0", off}},
    {"lock1", [] { kandip::writelock(kandip::modelock1); },
     {"ucc=1 upp=0 m=0 drv=0 d=00 prog=0 xt=0", "ucc=1 upp=0 m=0 drv=0 d=00 prog=1 xt=0",
      "ucc=1 upp=0 m=7 drv=0 d=00 prog=1 xt=0", "ucc=1 upp=1 m=7 drv=0 d=00 prog=1 xt=0",
      "ucc=1 upp=1 m=7 drv=0 d=00 prog=0 xt=0", "ucc=1 upp=1 m=7 drv=0 d=00 prog=1 xt=0",
      "ucc=1 upp=0 m=7 drv=0 d=00 prog=1 xt=0", "ucc=1 upp=0 m=0 drv=0 d=00 prog=1 xt=0",
      "ucc=1 upp=0 m=0 drv=0 d=00 prog=0 xt=0", off}},
    {"signature", [] { kandip::readsignature(); },
     {"ucc=1 upp=0 m=0 drv=0 d=00 prog=0 xt=0", "ucc=1 upp=0 m=0 drv=0 d=00 prog=1 xt=0",
      "ucc=1 upp=0 m=0 drv=0 d=00 prog=1 xt=1", "ucc=1 upp=0 m=0 drv=0 d=00 prog=1 xt=0",
      "ucc=1 upp=0 m=0 drv=0 d=00 prog=1 xt=1", "ucc=1 upp=0 m=0 drv=0 d=00 prog=1 xt=0",
      "ucc=1 upp=0 m=0 drv=0 d=00 prog=1 xt=1", "ucc=1 upp=0 m=0 drv=0 d=00 prog=1 xt=0",
      "ucc=1 upp=0 m=0 drv=0 d=00 prog=0 xt=0", off}},
    {"looptest", [] { kandip::looptest(); },
     {"ucc=1 upp=0 m=0 drv=0 d=00 prog=0 xt=0", "ucc=1 upp=0 m=0 drv=0 d=00 prog=1 xt=0",
      "ucc=1 upp=0 m=7 drv=0 d=00 prog=1 xt=0", "ucc=1 upp=0 m=7 drv=1 d=00 prog=1 xt=0",
      "ucc=1 upp=0 m=7 drv=1 d=55 prog=1 xt=0", "ucc=1 upp=0 m=7 drv=1 d=00 prog=1 xt=0",
      "ucc=1 upp=0 m=7 drv=0 d=00 prog=1 xt=0", "ucc=1 upp=0 m=0 drv=0 d=00 prog=1 xt=0",
      "ucc=1 upp=0 m=0 drv=0 d=00 prog=0 xt=0", off}},
};

// The row's name ends the test's name, so it must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(procedures, smallsequences, ::testing::ValuesIn(rows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
