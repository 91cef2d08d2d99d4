// The /H hardware test on the simulated board, keys fed through standard
// input: the labels and walks in order, the data loop-back, the address
// walk of the AT89C55, and ESC at the first key wait.
#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"
#include "platform/progexit.h"
#include "captured.h"
#include "simboard.h"
#include "tests/keyinput.h"

namespace {

std::string runhwtest(const std::string& keys, int& code) {
  keyinput in(keys);
  return captured([] { hwtest(); }, code);
}

TEST(hwtest, RunsEveryStepInOrder) {
  simboard sb;
  sb.start(13);  // AT89C55: the address walk goes out exchanged
  sb.attach();
  int code = -1;
  std::string out = runhwtest(std::string(80, ' '), code);
  EXPECT_EQ(code, -1);  // returned, no program end

  std::string expected =
      "T E S T  !\nledon\nledoff\nuccset\nupp5set\nupp12set\nupp12.5set\nuppres\nuccres\n"
      "xtset (INC)\nxtres\nprogset\nprogres\n"
      "setmode 1 M1\nsetmode 2 M2\nsetmode 4 M3\nsetmode 8 M4\nsetmode 0\ndataoutset\n"
      "    Out: 01  In: 01   D0\n    Out: 02  In: 02   D1\n    Out: 04  In: 04   D2\n"
      "    Out: 08  In: 08   D3\n    Out: 10  In: 10   D4\n    Out: 20  In: 20   D5\n"
      "    Out: 40  In: 40   D6\n    Out: 80  In: 80   D7\n"
      "dataoutres\n"
      "    Adr: 0001   A0\n    Adr: 0002   A1\n    Adr: 0004   A2\n    Adr: 0008   A3\n"
      "    Adr: 0010   A4\n    Adr: 0020   A5\n    Adr: 0040   A6\n    Adr: 0080   A7\n"
      "    Adr: 0100   A8\n    Adr: 0200   A9\n    Adr: 0400   A10\n    Adr: 0800   A11\n"
      "    Adr: 1000   A12\n    Adr: 2000   A13\n    Adr: 4000   A14\n    Adr: 8000   A15\n"
      "\nuccset (for FLASH)\nxtset (INC)\nprogset\nxtres\nprogres\nuccres\n"
      "\nEND T E S T  !\n";
  EXPECT_EQ(out, expected);
  EXPECT_EQ(chain.chainaddr, 0);
  EXPECT_EQ(chain.chaindata, 0x80);
  EXPECT_EQ(dev.upp125, 0);

  sb.stop();
  EXPECT_EQ(sb.report("ucc"), "0");
  EXPECT_EQ(sb.report("upp"), "off");
  EXPECT_EQ(sb.report("led"), "off");
}

TEST(hwtest, LiveDisplayAtTheEndOfInputEndsAfterASecond) {
  // Keys for every step up to the live display, then the input ends: the
  // display runs one second of the machine's time, not for ever, and the
  // key read after it ends the test as ESC does.
  simboard sb;
  sb.start(2);
  sb.attach();
  int code = -1;
  const uint64_t t0 = sim::now();
  constexpr size_t liveat = 12 + 5 + 10 + 16;  // supply, mode, data and address steps
  std::string out = runhwtest(std::string(liveat, ' '), code);
  const uint64_t spent = sim::now() - t0;
  EXPECT_EQ(code, 1);
  ASSERT_NE(out.find("    Adr: 8000   A15\n\rDATA In: "), std::string::npos) << out;
  const std::string end = "\a\nTERMINATED\n";
  const size_t liveline = std::string("\rDATA In: ff   READY: 1").size();
  ASSERT_GT(out.size(), liveline + end.size());
  EXPECT_EQ(out.substr(out.size() - end.size()), end);
  EXPECT_EQ(out.rfind("\rDATA In: "), out.size() - end.size() - liveline);
  EXPECT_GT(spent, 1000000000u);
  EXPECT_LT(spent, 1500000000u);
  sb.stop();
  EXPECT_EQ(sb.report("ucc"), "0");
  EXPECT_EQ(sb.report("upp"), "off");
}

TEST(hwtest, EscAtTheFirstKeyWaitLeavesTheLinesAlone) {
  simboard sb;
  sb.start(2);
  sb.attach();
  uint8_t ctrl = chain.ctrlbyte;
  int code = -1;
  std::string out = runhwtest("\x1b", code);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(out, "T E S T  !\nledon\n\a\nTERMINATED\n");
  EXPECT_EQ(chain.ctrlbyte, ctrl);
  sb.stop();
  EXPECT_EQ(sb.report("led"), "off");
  EXPECT_EQ(sb.report("ucc"), "0");
}

}  // namespace
