// Finding the board on the simulated PC: the search order, ports without
// a board or without power, /P, the port line with the not-found stop,
// and the HW error stop.
#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"
#include "platform/progexit.h"
#include "captured.h"
#include "simboard.h"
#include "tests/keyinput.h"

namespace {

using sim::portkind;
constexpr portkind B = portkind::board, E = portkind::empty, N = portkind::none;

TEST(detect, SearchFromLptFourDown) {
  struct row {
    const char* name;
    std::array<portkind, 4> ports;
    sim::faults fault;
    int16_t port;     // found, 0 for none
    int basefrom;     // the table word left in portbase (LPT number, 0 for 0)
  };
  sim::faults noboard, nopower;
  noboard.noboard = true;
  nopower.nopower = true;
  const row rows[] = {
      {"LPT1 and LPT2", {B, B, N, N}, {}, 2, 2},
      {"LPT1 only", {B, N, N, N}, {}, 1, 1},
      {"LPT3 behind an empty LPT4", {N, N, B, E}, {}, 3, 3},
      {"empty ports", {E, E, N, N}, {}, 0, 1},
      {"no ports", {N, N, N, N}, {}, 0, 0},
      {"board not answering", {B, N, N, N}, noboard, 0, 1},
      {"board without power", {B, N, N, N}, nopower, 0, 1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    simboard sb;
    sb.start(2, r.fault, r.ports);
    portsearch();
    EXPECT_EQ(rs.portnumber, r.port);
    uint16_t word = r.basefrom ? pc::biosword(uint16_t(0x08 + 2 * (r.basefrom - 1))) : 0;
    EXPECT_EQ(rs.portbase, word);
    if (r.port) {
      EXPECT_EQ(chain.dataport, rs.portbase);
      EXPECT_EQ(chain.datashadow & 0x08, 0);  // the loop-back bit is left at 0
    }
  }
}

TEST(detect, PortOptionIsTakenWithoutSearch) {
  simboard sb;
  sb.start(2, {}, {E, B, N, N});
  rs.portnumber = 1;  // /P1: an empty port, taken as it is
  rs.portbase = pc::biosword(0x08);
  portsearch();
  EXPECT_EQ(rs.portnumber, 1);
  EXPECT_EQ(chain.dataport, pc::biosword(0x08));

  // The check after the first port state finds no board there.
  portinit();
  int code = 0;
  std::string out;
  {
    keyinput key(" ");  // for the Remove IC prompt
    out = captured([] { hwcheck(); }, code);
  }
  EXPECT_EQ(code, 3);
  EXPECT_NE(out.find("\nHW error, check connecting and power supply.\n\r"), std::string::npos)
      << out;

  // /P2 with the board: the check passes.
  rs.portnumber = 2;
  rs.portbase = pc::biosword(0x0A);
  portsearch();
  portinit();
  EXPECT_EQ(rs.portnumber, 2);
  EXPECT_EQ(boardcheck(), 1);
  out = captured([] { hwcheck(); }, code);
  EXPECT_EQ(code, -1);
  EXPECT_EQ(out, "");
}

TEST(detect, PortOptionOnAnEmptyTableEntry) {
  simboard sb;
  sb.start(2, {}, {B, N, N, N});
  rs.portnumber = 2;  // /P2 read a table word of 0
  rs.portbase = 0;
  portsearch();
  EXPECT_EQ(rs.portnumber, 0);
  int code = 0;
  std::string out = captured([] { portline(); }, code);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(out,
            "  Port: LPT0  (000h)\n\r"
            "\a\r\nCann't find LPT port with programmer !  Abort...\r\n");
}

TEST(detect, PortLineOfTheFoundPort) {
  simboard sb;
  sb.start(2, {}, {N, B, N, N});
  portsearch();
  int code = 0;
  std::string out = captured([] { portline(); }, code);
  EXPECT_EQ(code, -1);
  char want[64];
  std::snprintf(want, sizeof want, "  Port: LPT2  (%03Xh)\n\r", pc::biosword(0x0A));
  EXPECT_EQ(out, want);
}

TEST(detect, FailedSearchShowsTheLptOneWord) {
  simboard sb;
  sb.start(2, {}, {E, N, N, N});
  portsearch();
  int code = 0;
  std::string out = captured([] { portline(); }, code);
  EXPECT_EQ(code, 1);
  char want[64];
  std::snprintf(want, sizeof want, "  Port: LPT0  (%03Xh)\n\r", pc::biosword(0x08));
  EXPECT_EQ(out.substr(0, out.find('\a')), want);
}

TEST(detect, TimeConstantLineOnlyWithTheOption) {
  simboard sb;
  sb.start(2);
  timing.timeconst = 987;
  rs.commconst = -1;
  int code = 0;
  EXPECT_EQ(captured([] { settlecommconst(); }, code), "");
  EXPECT_EQ(rs.commconst, 987);
  rs.commconst = 0;
  EXPECT_EQ(captured([] { settlecommconst(); }, code),
            "Time constant for 10 \xC2\xB5s: 987, setting: 0\r\n");
}

TEST(detect, MaxTimeLines) {
  int code = 0;
  EXPECT_EQ(captured([] { maxtrunning(125); }, code), "Max t: 12.5 ms");
  EXPECT_EQ(captured([] { maxtrunning(7); }, code), "Max t:  0.7 ms");
  EXPECT_EQ(captured([] { maxtclosing(125); }, code), "\rMax t: 12.5 ms\r\n");
  EXPECT_EQ(captured([] { maxtclosing(7); }, code), "\rMax t: 0.7 ms\r\n");
}

}  // namespace
