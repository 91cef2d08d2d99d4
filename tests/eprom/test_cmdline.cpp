// The EPROM edition's command line: its 25 device numbers, the pulse
// switches, /O refused, and its two usage screens with the pulse values
// read so far.
#include <string>
#include <vector>

#include "app/cmdline.h"
#include "tests/app/apptest.h"

namespace {

using apptest::apptest;

class epromcmdline : public apptest {
 protected:
  // Runs the parser on args; the given keys wait for the usage screen.
  int parse(const std::vector<std::string>& args, const std::vector<int>& ks = {'x'}) {
    std::vector<std::string> store = {"VELTRO"};
    store.insert(store.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : store) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto k = ks.rbegin(); k != ks.rend(); ++k) pc::ungetch(*k);
    return endcode([&] { parsecommandline(static_cast<int>(store.size()), argv.data()); });
  }
};

// Every /D number of this edition selects its row; the main edition's
// AT89C4051 and long 5 V numbers are not there.
TEST_F(epromcmdline, devicenumbers) {
  const struct {
    int number;
    int16_t type;   // 0: usage screen
  } cases[] = {
      {1, 1},     {1051, 1},  {2, 2},    {2051, 2},  {3, 3},     {51, 3},   {4, 4},
      {52, 4},    {5, 5},     {6, 6},    {7, 13},    {55, 13},   {8, 14},   {16, 11},
      {21, 11},   {22, 12},   {32, 12},  {23, 7},    {64, 7},    {24, 8},   {128, 8},
      {25, 9},    {256, 9},   {26, 10},  {512, 10},  {4051, 0},  {15, 0},   {515, 0},
      {525, 0},   {555, 0},   {9, 0},    {0, 0},     {27, 0},    {1024, 0},
  };
  int accepted = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE("/D" + std::to_string(c.number));
    rs = runsettings{};
    dev = deviceselect{};
    int code = parse({"/D" + std::to_string(c.number)});
    if (c.type == 0) {
      EXPECT_EQ(code, rcusage);
      continue;
    }
    ASSERT_EQ(code, -1);
    pc::getch();
    accepted++;
    EXPECT_EQ(dev.devicetype, c.type);
    const devicerow* row = rowoftype(devtype(c.type));
    EXPECT_STREQ(dev.devicename, row->devicename);
    if (row->fam == family::eprom) {
      EXPECT_EQ(dev.epromsize, row->size);
      EXPECT_EQ(dev.upp5v, 0);
      EXPECT_EQ(dev.upp125, c.type <= 10 ? 1 : 0);
    }
  }
  EXPECT_EQ(accepted, 25);
}

// A later switch wins; /Y0 and /Y give one pulse; /O is no switch here.
TEST_F(epromcmdline, pulseswitches) {
  const struct {
    std::vector<std::string> args;
    int16_t length, pulses, factor;
    bool usage;
  } cases[] = {
      {{"/E"}, 10, 15, 3, false},
      {{"/X500", "/Y1", "/Z0"}, 500, 1, 0, false},
      {{"/X0", "/Y0"}, 0, 1, 3, false},
      {{"/Y"}, 10, 1, 3, false},
      {{"/X20", "/Y20", "/Z10"}, 20, 20, 10, false},
      {{"/X5", "/X7"}, 7, 15, 3, false},
      {{"/X-1"}, 10, 15, 3, true},
      {{"/Z32768"}, 10, 15, 3, true},
      {{"/O"}, 10, 15, 3, true},
      {{"/D64", "/O"}, 10, 15, 3, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    rs = runsettings{};
    dev = deviceselect{};
    int code = parse(c.args);
    if (c.usage) {
      EXPECT_EQ(code, rcusage);
      continue;
    }
    ASSERT_EQ(code, -1);
    pc::getch();
    EXPECT_EQ(rs.pulselength, c.length);
    EXPECT_EQ(rs.maxpulses, c.pulses);
    EXPECT_EQ(rs.lastpulsefactor, c.factor);
  }
}

const std::string firstscreen =
    "Veltro Programmer  V 3.1 \n"
    "Veltro programmer team Jan 30 1997   09:16:01\n"
    "\aCommand line:\n"
    "VELTRO [filename] [/E] [/W] [/R] [/C] [/W1] [/W2] [/W3] [/S]\n"
    "                  [/Pn] [/Dn] [/An] [/F] [/H] [/Q] [/N] [/U]...\n"
    "/E....Erase\n/W....Write\n/R....Read\n/C....Compare\n"
    "/W1...Write memory lock bit 1\n/W2...Write memory lock bit 2\n"
    "/W3...Write memory lock bit 3\n/S....read Signature\n/Dn...Device:\n"
    "  /D1051   /D1..AT89C1051\n"
    "  /D2051   /D2..AT89C2051 (default)\n"
    "  /D51     /D3..AT89C51 UPP=12V\n"
    "  /D52     /D4..AT89C52 UPP=12V\n"
    "           /D5..AT89C51 UPP= 5V\n"
    "           /D6..AT89C52 UPP= 5V\n"
    "  /D55     /D7..AT89C55 UPP=12V\n"
    "           /D8..AT89C55 UPP= 5V\n" +
    std::string(48, ' ') + "Press 2 for special options...\n";

std::string secondscreen(const char* pulse, int pulses, int factor) {
  return "/Pn...LPT Port 1\u2264n\u22644 (default connected)\n"
         "/An...repeAt if compare error 1\u2264n\u226410 (default 0)\n"
         "/F....Force all range\n"
         "/Gn...Generate data n=1..test  n=2 or n=0..>00<\n"
         "/M ...generate checksuM\n/Q....Quiet\n"
         "/Tn...Time constant for communication\n/N....No check IO type\n"
         "/U....Overwrite without asking\n/H....Test HW\n/Dn...Device:\n"
         "  /D16     /D21..2716\n  /D32     /D22..2732\n  /D64     /D23..27C64\n"
         "  /D128    /D24..27C128\n  /D256    /D25..27C256\n  /D512    /D26..27C512\n"
         "/E....test Erased (for eprom)\n"
         "/Xn...first pulse lenght [0.1 ms] (" + std::string(pulse) + " ms)\n" +
         "/Yn...max number of pulses [-] (" + std::to_string(pulses) + ")\n" +
         "/Zn...multiply constant for last pulse [-] (" + std::to_string(factor) + ")\n" +
         std::string(62, ' ') + "Press key...\n";
}

// Only 2 leads on; the space bar ends like any other key. The second
// screen shows the pulse values read before the bad switch.
TEST_F(epromcmdline, usagescreens) {
  const struct {
    std::vector<std::string> args;
    std::vector<int> keys;   // the last one is left waiting
    std::string shown;
  } cases[] = {
      {{"/B"}, {' ', '2'}, firstscreen},
      {{"/B"}, {'x', '2'}, firstscreen},
      {{"/B"}, {'2', ' ', 'z'}, firstscreen + secondscreen("1.0", 15, 3)},
      {{"/X25", "/Y7", "/Z0", "/B"}, {'2', 'x', 'z'}, firstscreen + secondscreen("2.5", 7, 0)},
      {{"/D4051"}, {'2', 'x', 'z'}, firstscreen + secondscreen("1.0", 15, 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    rs = runsettings{};
    mark();
    EXPECT_EQ(parse(c.args, c.keys), rcusage);
    EXPECT_EQ(output(), c.shown);
    // The key after the screens is still waiting: nothing read it.
    ASSERT_TRUE(pc::kbhit());
    EXPECT_EQ(pc::getch(), c.keys.back());
    EXPECT_FALSE(pc::kbhit());
  }
}

}  // namespace
