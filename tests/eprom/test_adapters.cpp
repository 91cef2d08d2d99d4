// The EPROMs on their adapters driven through the board's registers by
// the EPROM procedures of each type: the read walk, and pulse programming
// with its read backs and final pulse. Every type programs a pattern and
// reads it back without an error.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "eprom/eprom.h"
#include "tests/board/simboard.h"

namespace {

enum type : int16_t { t27c64 = 7, t27c128 = 8, t27c256 = 9, t27c512 = 10, t2716 = 11, t2732 = 12 };

struct pulseparams {
  int32_t length = 10;      // 0.1 ms
  int32_t most = 15;
  int32_t factor = 3;
};

// The high address line: the 27C256's A14 and the 27C512's A15 ride on prog.
uint32_t boundary(int16_t t) { return t == t27c256 ? 0x4000 : t == t27c512 ? 0x8000 : 0; }

uint8_t image[65536];

// The EPROM procedures themselves on the simulated board: the read walk
// and the pulse-programming write, with the write's pulse parameters.
struct epromboard : simboard {
  int16_t t = 0;
  pulseparams pp;
  int maxused = 0;

  void begin(int16_t type, sim::faults f = {}, const char* chip = nullptr) {
    t = type;
    start(type, std::move(f), {sim::portkind::board, sim::portkind::none, sim::portkind::none,
                               sim::portkind::none}, chip);
    rs.quiet = 1;
    attach();
  }

  std::vector<uint8_t> read(uint32_t from, uint32_t to) {
    work.epromimage = image;
    epromwalk(from, to, walkread);
    work.epromimage = nullptr;
    return std::vector<uint8_t>(image + from, image + to);
  }

  // The write's set-up alone, as a run cut off there leaves the socket.
  void writesetup() { ::writesetup(); }

  // Pulse programming of data[0, n); false on the first byte that would
  // not program.
  bool write(const std::vector<uint8_t>& data) {
    std::memset(image, 0xFF, sizeof image);
    std::copy(data.begin(), data.end(), image);
    work.epromimage = image;
    ep.datalength = static_cast<uint32_t>(data.size());
    ep.cycleok = 1;
    rs.pulselength = static_cast<int16_t>(pp.length);
    rs.maxpulses = static_cast<int16_t>(pp.most);
    rs.lastpulsefactor = static_cast<int16_t>(pp.factor);
    epromwrite();
    work.epromimage = nullptr;
    maxused = ep.maxused;
    return ep.cycleok != 0;
  }
};

// Bytes at the start and around the high address line; FFh elsewhere.
std::vector<uint8_t> pattern(int16_t t, uint32_t size) {
  const uint32_t hi = boundary(t);
  std::vector<uint8_t> img(hi ? hi + 24 : 96, 0xFF);
  (void)size;
  for (uint32_t a = 0; a < 96; ++a) img[a] = static_cast<uint8_t>(a * 29 + 3);
  if (hi)
    for (uint32_t a = hi - 24; a < hi + 24; ++a) img[a] = static_cast<uint8_t>(a ^ 0x5C);
  return img;
}

struct typerow {
  const char* name;
  int16_t type;
  uint32_t size;
  bool nowarnings;          // the line sequence keeps every data-sheet window
};

class epromtypes : public ::testing::TestWithParam<typerow> {};

TEST_P(epromtypes, ProgramsAPatternAndReadsItBack) {
  const typerow& r = GetParam();
  epromboard b;
  b.begin(r.type);
  const std::vector<uint8_t> img = pattern(r.type, r.size);
  ASSERT_TRUE(b.write(img));
  EXPECT_GE(b.maxused, 1);
  std::vector<uint8_t> got = b.read(0, 96);
  EXPECT_EQ(got, std::vector<uint8_t>(img.begin(), img.begin() + 96));
  if (const uint32_t hi = boundary(r.type)) {
    got = b.read(hi - 24, hi + 24);       // starts below the line, crosses it
    EXPECT_EQ(got, std::vector<uint8_t>(img.begin() + (hi - 24), img.end()));
    got = b.read(hi + 8, hi + 24);        // starts above it
    EXPECT_EQ(got, std::vector<uint8_t>(img.begin() + (hi + 8), img.end()));
  }
  const std::vector<uint8_t> mem = b.memory();
  ASSERT_EQ(mem.size(), r.size);
  EXPECT_EQ(std::vector<uint8_t>(mem.begin() + img.size(), mem.end()),
            std::vector<uint8_t>(r.size - img.size(), 0xFF));
  b.stop();
  EXPECT_EQ(b.report("errors"), "0") << b.reporttext();
  EXPECT_EQ(b.report("chip"), r.name);
  EXPECT_EQ(b.report("upp"), "off");
  EXPECT_EQ(b.report("extvpp"), "off");
  if (r.nowarnings) {
    EXPECT_EQ(b.report("warnings"), "0") << b.reporttext();
  } else {
    // Only pulse widths: the 27C256's pulse spans two chain sends, the
    // 2716's and 2732's data sheet asks 45-55 ms.
    std::istringstream in(b.reporttext());
    for (std::string line; std::getline(in, line);)
      if (line.rfind("warning:", 0) == 0) {
        EXPECT_NE(line.find("pulse of"), std::string::npos) << line;
      }
  }
}

// weak=4: the slowest byte needs more pulses than on a healthy chip (the
// 2716 and 2732 with their 50 ms pulses: 1 ms ones need all 15 anyway).
TEST_P(epromtypes, WeakCellsNeedMorePulses) {
  const typerow& r = GetParam();
  const pulseparams pp = r.type == t2716 || r.type == t2732 ? pulseparams{500, 15, 0} : pulseparams{};
  int healthy = 0;
  {
    epromboard b;
    b.begin(r.type);
    b.pp = pp;
    ASSERT_TRUE(b.write(pattern(r.type, r.size)));
    healthy = b.maxused;
  }
  sim::faults f;
  f.weak = 4;
  epromboard b;
  b.begin(r.type, f);
  b.pp = pp;
  ASSERT_TRUE(b.write(pattern(r.type, r.size)));
  EXPECT_GT(b.maxused, healthy);
  b.stop();
  EXPECT_EQ(b.report("errors"), "0");
}

// A stuck bit never programs: the write stops at that byte.
TEST_P(epromtypes, StuckBitStopsTheWrite) {
  const typerow& r = GetParam();
  sim::faults f;
  f.stuck = {{0x0021, 0x10}};
  epromboard b;
  b.begin(r.type, f);
  std::vector<uint8_t> img(0x30, 0xFF);
  img[0x20] = 0x00;
  img[0x21] = 0x00;
  img[0x22] = 0x00;
  EXPECT_FALSE(b.write(img));
  EXPECT_EQ(b.maxused, 15);
  EXPECT_EQ(b.read(0x20, 0x23), (std::vector<uint8_t>{0x00, 0x10, 0xFF}));
}

INSTANTIATE_TEST_SUITE_P(
    rows, epromtypes,
    ::testing::Values(typerow{"27C64", t27c64, 8192, true}, typerow{"27C128", t27c128, 16384, true},
                      typerow{"27C256", t27c256, 32768, false},
                      typerow{"27C512", t27c512, 65536, true}, typerow{"2716", t2716, 2048, false},
                      typerow{"2732", t2732, 4096, false}),
    [](const auto& info) { return std::string("t") + info.param.name; });

// The 2716's and 2732's own 50 ms pulse programs each byte at once.
TEST(eprompulses, FiftyMillisecondsOnTheNmosParts) {
  for (int16_t t : {t2716, t2732}) {
    epromboard b;
    b.begin(t);
    b.pp = {500, 1, 0};
    ASSERT_TRUE(b.write(pattern(t, 0)));
    EXPECT_EQ(b.maxused, 1);
    b.stop();
    EXPECT_EQ(b.report("errors"), "0");
    EXPECT_EQ(b.report("warnings"), "0") << b.reporttext();
  }
}

// A 2732A on the 2732's adapter: its 21 V outside supply programs it; the
// 2732's 25 V damages it.
TEST(eprompulses, TwentyFiveVoltsDamageA2732A) {
  {
    epromboard b;
    b.begin(t2732, {}, "2732A");
    ASSERT_TRUE(b.write(pattern(t2732, 0)));
    b.stop();
    EXPECT_EQ(b.report("errors"), "0");
    EXPECT_EQ(b.report("damaged"), "no");
  }
  sim::faults f;
  f.extvpp = 25;
  epromboard b;
  b.begin(t2732, f, "2732A");
  EXPECT_FALSE(b.write(pattern(t2732, 0)));
  b.stop();
  EXPECT_NE(b.report("errors"), "0");
  EXPECT_EQ(b.report("damaged"), "yes");
  EXPECT_NE(b.reporttext().find("over the 2732A's absolute maximum of 22.0 V"), std::string::npos);
  EXPECT_NE(testkit::readfile(b.statefile.string() + ".meta").find("damaged=1"), std::string::npos);
}

// The VCD code of a signal, from its $var line.
std::string vcdcode(const std::string& vcd, const std::string& name) {
  std::istringstream in(vcd);
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    std::string var, kind, width, code, n;
    if (w >> var >> kind >> width >> code >> n && var == "$var" && n == name) return code;
  }
  return "";
}

// What the report says of the VPP pin where a write's set-up leaves it
// (a run cut off there), and the trace of a write and read back: every pin
// its adapter reaches, the VPP pin in volts, the outputs off (z) and
// driving the byte programmed.
struct pinrow {
  const char* name;
  int16_t type;
  const char* upp;                  // after the write's set-up
  const char* extvpp;
  const char* vpp;                  // the VPP pin's name in the trace
  std::vector<const char*> controls;
  const char* pulsevolts;           // what that pin reached in a pulse
};

class epromreport : public ::testing::TestWithParam<pinrow> {};

TEST_P(epromreport, VppPinInTheReportAndEveryPinInTheTrace) {
  const pinrow& r = GetParam();
  epromboard b;
  b.tracefile = b.dir / "run.vcd";
  b.begin(r.type);
  std::vector<uint8_t> img(4, 0xFF);
  img[2] = 0x3C;
  ASSERT_TRUE(b.write(img));
  EXPECT_EQ(b.read(0, 4), img);
  b.writesetup();
  b.stop();
  EXPECT_EQ(b.report("upp"), r.upp) << b.reporttext();
  EXPECT_EQ(b.report("extvpp"), r.extvpp);
  EXPECT_EQ(b.report("damaged"), "no");
  EXPECT_EQ(b.report("errors"), "0") << b.reporttext();

  const std::string vcd = testkit::readfile(b.tracefile);
  for (const char* pin : {"VCC", r.vpp, "outside_supply", "A", "Q"})
    EXPECT_NE(vcdcode(vcd, pin), "") << pin;
  for (const char* pin : r.controls) EXPECT_NE(vcdcode(vcd, pin), "") << pin;
  const std::string vpp = vcdcode(vcd, r.vpp);
  EXPECT_NE(vcd.find(std::string("\nr") + r.pulsevolts + " " + vpp + "\n"), std::string::npos)
      << r.pulsevolts;
  const std::string q = vcdcode(vcd, "Q");
  EXPECT_NE(vcd.find("\nbz " + q + "\n"), std::string::npos);
  EXPECT_NE(vcd.find("\nb00111100 " + q + "\n"), std::string::npos);
  const std::string ext = vcdcode(vcd, "outside_supply");
  EXPECT_EQ(vcd.find("\n1" + ext + "\n") != std::string::npos, r.type == t2716 || r.type == t2732);
}

INSTANTIATE_TEST_SUITE_P(
    rows, epromreport,
    ::testing::Values(
        pinrow{"27C64", t27c64, "12.5", "off", "VPP_1", {"nPGM_27", "nOE_22"}, "12.5"},
        pinrow{"27C128", t27c128, "12.5", "off", "VPP_1", {"nPGM_27", "nOE_22"}, "12.5"},
        pinrow{"27C256", t27c256, "12.5", "off", "VPP_1", {"A14_27", "nG_22", "nE_20"}, "12.5"},
        pinrow{"27C512", t27c512, "5", "off", "nG_VPP_22", {"A15_1", "nE_20"}, "12.5"},
        pinrow{"2716", t2716, "25", "on", "VPP_21", {"CE_PGM_18", "nOE_20"}, "25"},
        pinrow{"2732", t2732, "5", "off", "nG_VPP_20", {"nE_18"}, "25"}),
    [](const auto& info) { return std::string("t") + info.param.name; });

// Without its outside supply a 2716 programs nothing.
TEST(eprompulses, MissingOutsideSupply) {
  sim::faults f;
  f.noextvpp = true;
  epromboard b;
  b.begin(t2716, f);
  EXPECT_FALSE(b.write(pattern(t2716, 0)));
  EXPECT_EQ(b.memory(), std::vector<uint8_t>(2048, 0xFF));
  b.stop();
  EXPECT_NE(b.reporttext().find("CE/PGM pulse at VPP 0.0 V, far under"), std::string::npos);
}

}  // namespace
