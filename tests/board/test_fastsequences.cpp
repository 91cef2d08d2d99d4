// The line sequence with --fast as the chip sees it, with the time between
// the changes: a write and a lock bit per family, read from the
// simulator's VCD trace on virtual time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "simboard.h"
#include "timedlines.h"

namespace {

// The socket side of the board: supply, Upp, mode, driver, XT, PROG, the
// data and address lines and READY.
const char* const socketlines[] = {"Ucc", "Upp",     "M1",      "M2",  "M3", "M4",
                                   "data_driver", "XT", "PROG", "data_bus", "address", "READY"};

struct fastrow {
  const char* name;
  int16_t type;
  void (*op)();
  std::vector<std::string> lines;
};

class fastsequences : public ::testing::TestWithParam<fastrow> {};

TEST_P(fastsequences, DataSheetTiming) {
  simboard sb;
  sb.tracefile = sb.dir / "run.vcd";
  sb.start(GetParam().type);
  sb.attach();
  rs.fast = 1;
  img.imagebuffer[0] = 0x5A;
  img.imagebuffer[1] = 0xC3;
  img.datalength = 2;
  const uint64_t since = sim::now();
  GetParam().op();
  sb.stop();
  EXPECT_EQ(sb.report("errors"), "0") << sb.reporttext();
  EXPECT_EQ(sb.report("warnings"), "0") << sb.reporttext();
  const std::vector<std::string> got = 
      timedlines(testkit::readfile(sb.tracefile), since, socketlines);
  std::string all;
  for (const auto& l : got) all += "      \"" + l + "\",\n";
  EXPECT_EQ(got, GetParam().lines) << all;
}

// Against the data sheets: Ucc 10 ms before the rest, Upp at its level
// 1 ms before the first strobe and raised 22 us before each later one,
// strobes of 21 us, BUSY showing at the strobe's end on a 20-pin part
// and 1 us after it on a 40-pin one (READY is looked at only after that:
// an earlier look is an error of the simulator), Upp back at 5 V 12 us
// before the 2 us address step. Upp 12.5 between two 40-pin
// bytes is the original's too: the address goes out with bit 15 clear
// before uppon sets it again.
const fastrow rows[] = {
    {"write20", 2, writepass,
     {"+49.0 Ucc=1", "+10002.0 PROG=1", "+50.0 Upp=5 data_bus=1E",
      "+1051.0 M2=1 M3=1 M4=1 data_bus=FF", "+51.0 Upp=12 address=8000",
      "+1002.0 data_driver=1 data_bus=0", "+50.0 data_bus=5A", "+22.0 PROG=0",
      "+21.0 PROG=1 READY=0", "+1200.0 READY=1", "+50.0 Upp=5", "+12.0 XT=1", "+2.0 XT=0",
      "+50.0 data_bus=C3", "+51.0 Upp=12", "+22.0 PROG=0", "+21.0 PROG=1 READY=0",
      "+1200.0 READY=1", "+50.0 Upp=5", "+12.0 XT=1", "+2.0 XT=0",
      "+1.0 data_driver=0 data_bus=FF", "+50.0 address=0", "+51.0 M2=0 M3=0 M4=0", "+2.0 PROG=0",
      "+51.0 Upp=0", "+1052.0 Ucc=0"}},
    {"write40", 4, writepass,
     {"+0.0 XT=1", "+50.0 Ucc=1", "+10002.0 PROG=1", "+50.0 Upp=5", "+1002.0 XT=0",
      "+50.0 M2=1 M3=1 M4=1", "+2.0 XT=1", "+1.0 data_driver=1 data_bus=0",
      "+50.0 Upp=12 address=8000", "+1051.0 Upp=12.5 data_bus=5A address=0",
      "+51.0 Upp=12 address=8000", "+22.0 XT=0", "+21.0 XT=1", "+1.0 READY=0", "+1199.0 READY=1",
      "+50.0 Upp=5", "+61.0 data_bus=C3 address=1", "+51.0 Upp=12 address=8001", "+22.0 XT=0",
      "+21.0 XT=1", "+1.0 READY=0", "+1199.0 READY=1", "+50.0 Upp=5", "+61.0 Upp=0",
      "+1002.0 data_driver=0 data_bus=FF", "+50.0 M2=0 M3=0 M4=0 address=0", "+2.0 PROG=0",
      "+1.0 XT=0", "+1051.0 Ucc=0"}},
    {"lock1of20", 2, [] { writelock(1); },
     {"+49.0 Ucc=1", "+10002.0 PROG=1", "+50.0 Upp=5 data_bus=1E",
      "+1051.0 M1=1 M2=1 M3=1 M4=1 data_bus=FF", "+51.0 Upp=12 address=8000", "+1002.0 PROG=0",
      "+21.0 PROG=1 READY=0", "+1200.0 READY=1", "+50.0 Upp=5 address=0",
      "+51.0 M1=0 M2=0 M3=0 M4=0 data_bus=1E", "+2.0 PROG=0 data_bus=FF", "+51.0 Upp=0",
      "+1052.0 Ucc=0"}},
    {"lock2of40", 4, [] { writelock(2); },
     {"+0.0 XT=1", "+50.0 Ucc=1", "+10002.0 PROG=1", "+50.0 Upp=5", "+1002.0 XT=0",
      "+50.0 M1=1 M2=1", "+2.0 XT=1", "+50.0 Upp=12 address=8000", "+1002.0 XT=0",
      "+21.0 XT=1", "+1.0 READY=0", "+1199.0 READY=1", "+50.0 Upp=5 address=0", "+51.0 M1=0 M2=0",
      "+2.0 PROG=0", "+1.0 XT=0", "+50.0 Upp=0", "+1052.0 Ucc=0"}},
};

INSTANTIATE_TEST_SUITE_P(procedures, fastsequences, ::testing::ValuesIn(rows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
