// veltro-eprom on the simulated board, as a user meets it on a terminal:
// its usage screens, the AT89C parts in this edition (power-up without
// XT, the ESC checks per chip, no code for a difference), its hardware
// test, and the EPROMs' chip cycle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "simcheck.h"

using namespace e2e;

namespace {

std::string ff(std::size_t n) { return std::string(n, '\xFF'); }

bool has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The lines from the one that starts the block on, as many as it has.
std::vector<std::string> block(const std::vector<std::string>& lines,
                               const std::vector<std::string>& expected) {
  auto at = std::find(lines.begin(), lines.end(), expected.front());
  if (at == lines.end()) return {};
  auto n = std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(expected.size()), lines.end() - at);
  return {at, at + n};
}

const std::vector<std::string> firstpage = {
    "Veltro Programmer  V 3.1 ",
    "Veltro programmer team Jan 30 1997   09:16:01",
    "Command line:",
    "VELTRO [filename] [/E] [/W] [/R] [/C] [/W1] [/W2] [/W3] [/S]",
    "                  [/Pn] [/Dn] [/An] [/F] [/H] [/Q] [/N] [/U]...",
    "/E....Erase",
    "/W....Write",
    "/R....Read",
    "/C....Compare",
    "/W1...Write memory lock bit 1",
    "/W2...Write memory lock bit 2",
    "/W3...Write memory lock bit 3",
    "/S....read Signature",
    "/Dn...Device:",
    "  /D1051   /D1..AT89C1051",
    "  /D2051   /D2..AT89C2051 (default)",
    "  /D51     /D3..AT89C51 UPP=12V",
    "  /D52     /D4..AT89C52 UPP=12V",
    "           /D5..AT89C51 UPP= 5V",
    "           /D6..AT89C52 UPP= 5V",
    "  /D55     /D7..AT89C55 UPP=12V",
    "           /D8..AT89C55 UPP= 5V",
    "                                                Press 2 for special options...",
};

// The second page with the pulse values it should show.
std::vector<std::string> secondpage(const char* first, const char* most, const char* factor) {
  return {"/Pn...LPT Port 1\u2264n\u22644 (default connected)",
          "/An...repeAt if compare error 1\u2264n\u226410 (default 0)",
          "/F....Force all range",
          "/Gn...Generate data n=1..test  n=2 or n=0..>00<",
          "/M ...generate checksuM",
          "/Q....Quiet",
          "/Tn...Time constant for communication",
          "/N....No check IO type",
          "/U....Overwrite without asking",
          "/H....Test HW",
          "/Dn...Device:",
          "  /D16     /D21..2716",
          "  /D32     /D22..2732",
          "  /D64     /D23..27C64",
          "  /D128    /D24..27C128",
          "  /D256    /D25..27C256",
          "  /D512    /D26..27C512",
          "/E....test Erased (for eprom)",
          std::string("/Xn...first pulse lenght [0.1 ms] (") + first + " ms)",
          std::string("/Yn...max number of pulses [-] (") + most + ")",
          std::string("/Zn...multiply constant for last pulse [-] (") + factor + ")",
          "                                                              Press key..."};
}

// The moments (ns) at which a one-bit line of the board changes, from a
// VCD trace: the line's identifier from its $var, then every value line.
struct linechanges {
  std::vector<long long> rises;  // to 1
  std::vector<long long> all;
};

linechanges tracechanges(const std::string& vcd, const std::string& name) {
  std::istringstream in(vcd);
  std::string line, id;
  linechanges c;
  long long now = 0;
  bool body = false;
  while (std::getline(in, line)) {
    if (!body) {
      std::istringstream w(line);
      std::string var, kind, width, ident, label;
      if (w >> var >> kind >> width >> ident >> label && var == "$var" && width == "1" &&
          label == name && id.empty())
        id = ident;
      if (line.find("$enddefinitions") != std::string::npos) body = true;
      continue;
    }
    if (line.empty()) continue;
    if (line[0] == '#') {
      now = std::stoll(line.substr(1));
    } else if ((line[0] == '0' || line[0] == '1') && line.substr(1) == id) {
      c.all.push_back(now);
      if (line[0] == '1') c.rises.push_back(now);
    }
  }
  return c;
}

// How many times XT changed from 1 ms before a rise of Ucc until 100 ms
// after it (the power-up's two 50 ms waits), over every power-up.
int xtatpowerup(const std::string& vcd) {
  const linechanges ucc = tracechanges(vcd, "Ucc");
  const linechanges xt = tracechanges(vcd, "XT");
  EXPECT_FALSE(ucc.rises.empty());
  int n = 0;
  for (long long t : ucc.rises)
    for (long long x : xt.all)
      if (x >= t - 1000000 && x < t + 100000000) n++;
  return n;
}

class Eprom : public simrun {
 protected:
  Eprom() { program = VELTRO_EPROM_BIN; }
  piperesult piped(const std::vector<std::string>& a, const std::optional<std::string>& in = {}) {
    return runpiped(program, a, in);
  }
  std::vector<std::string> dosonly(const std::vector<std::string>& dos) const {
    std::vector<std::string> a = simoptions(dir);
    a.insert(a.end(), dos.begin(), dos.end());
    return a;
  }
};

TEST_F(Eprom, UsageScreensAndTheirKeys) {
  {  // 2 gives the second page with the default pulse values.
    ptyrun p(program, dosonly({}));
    ASSERT_TRUE(p.waitfor("Press 2 for special options...")) << p.text();
    EXPECT_EQ(block(screenlines(p.screen()), firstpage), firstpage) << p.screen();
    p.send("2");
    ASSERT_TRUE(p.waitfor("Press key...")) << p.text();
    const auto second = secondpage("1.0", "15", "3");
    const auto lines = screenlines(p.screen());
    EXPECT_EQ(block(lines, second), second) << p.screen();
    EXPECT_FALSE(has(lines, "/E....Erase")) << "the second page starts on a clear screen";
    p.send(" ");
    EXPECT_EQ(p.finish(), 1);
  }
  for (const char* key : {" ", "x", "\x1b", "\r"}) {  // only 2 goes on
    SCOPED_TRACE(testing::PrintToString(std::string(key)));
    ptyrun p(program, dosonly({"/B"}));
    ASSERT_TRUE(p.waitfor("Press 2 for special options...")) << p.text();
    p.send(key);
    EXPECT_EQ(p.finish(), 1);
    EXPECT_EQ(p.text().find("/Xn..."), std::string::npos) << p.text();
  }
}

TEST_F(Eprom, NumbersAndSwitchesOfTheOtherEditionShowTheUsage) {
  for (const char* bad : {"/D4051", "/D15", "/D515", "/D525", "/D555", "/O", "/D9", "/D27",
                          "/X-1", "/L", "/V"}) {
    SCOPED_TRACE(bad);
    piperesult r = piped(dosonly({bad}));
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(block(screenlines(r.out), firstpage), firstpage) << r.out;
    EXPECT_EQ(r.out.find("Insert IC"), std::string::npos);
    EXPECT_NE(r.out.find("09:16:01\n\aCommand line:"), std::string::npos);
  }
}

TEST_F(Eprom, SecondPageShowsThePulseValuesReadSoFar) {
  struct {
    std::vector<std::string> dos;
    const char *first, *most, *factor;
  } cases[] = {
      {{"/X25", "/B"}, "2.5", "15", "3"},
      {{"/X500", "/Y1", "/Z0", "/B"}, "50.0", "1", "0"},
      {{"/Y0", "/Z10", "/X7", "/K"}, "0.7", "1", "10"},
      {{"/Y", "/B", "/X99"}, "1.0", "1", "3"},  // read up to the bad switch only
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    piperesult r = piped(dosonly(c.dos), std::string("2"));
    EXPECT_EQ(r.code, 1);
    const auto second = secondpage(c.first, c.most, c.factor);
    EXPECT_EQ(block(screenlines(r.out), second), second) << r.out;
  }
}

// The typical run of an AT89C part in this edition: erase, write, verify,
// lock bits; no Windows question; XT left alone while Ucc comes up.
TEST_F(Eprom, At89cTypicalRunWithoutXtAtPowerUp) {
  struct {
    const char* chip;
    const char* dswitch;
    std::size_t size;
  } parts[] = {{"AT89C2051", "/D2", 2048}, {"AT89C52", "/D4", 8192}};
  for (const auto& part : parts) {
    SCOPED_TRACE(part.chip);
    const std::string image = pattern(1536, 5);
    writefile(file("prog.bin"), image);
    ::remove(state().c_str());
    ::remove(meta().c_str());
    const std::string trace = file("run.vcd");
    int code = simple(args(part.chip, {file("prog.bin"), "/E", "/W", "/C", "/W2", part.dswitch},
                           {"--sim-trace=" + trace}));
    EXPECT_EQ(code, 0) << last;
    for (const char* line :
         {"Veltro Programmer   V 3.1  Device: ", "Erasing", "File length: 1536 bytes",
          "Writing - programming", "Comparing", "Writing PROGRAM LOCK BIT 2"})
      EXPECT_NE(last.find(line), std::string::npos) << line << "\n" << last;
    EXPECT_EQ(last.find("WINDOWS"), std::string::npos) << last;
    EXPECT_EQ(last.find("Compare error"), std::string::npos) << last;
    EXPECT_EQ(readfile(state()), image + ff(part.size - 1536));
    EXPECT_EQ(lockline(), "lock=1,2");
    EXPECT_EQ(xtatpowerup(readfile(trace)), 0);
    expectclean();
  }
  // The same count in the main edition sees its XT held during power-up.
  writefile(state(), ff(8192));
  program = VELTRO_BIN;
  EXPECT_EQ(simple(args("AT89C52", {"/S", "/D4"}, {"--sim-trace=" + file("main.vcd")})), 0);
  EXPECT_GT(xtatpowerup(readfile(file("main.vcd"))), 0);
}

// Per AT89C chip this edition looks for ESC five times before READY: the
// signature step and the LED steps after it have no check, so an ESC typed
// then answers the READY prompt and the run ends with 0.
TEST_F(Eprom, EscChecksPerAt89cChip) {
  struct {
    std::vector<std::string> dos;
    const char* ahead;
    int code;
  } cases[] = {
      {{"/N", "/Q"}, "abcd", 2},
      {{"/N", "/Q"}, "abcde", 0},
      {{"/N", "/Q", "/S"}, "abcd", 2},
      {{"/N", "/Q", "/S"}, "abcde", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.ahead) + (c.dos.size() > 2 ? " /S" : ""));
    piperesult r = piped(args("AT89C2051", c.dos), std::string(" ") + c.ahead + "\x1b");
    EXPECT_EQ(r.code, c.code) << r.out;
    EXPECT_EQ(r.out.find("TERMINATED") != std::string::npos, c.code == 2) << r.out;
    EXPECT_EQ(r.out.find("READY.") != std::string::npos, c.code == 0) << r.out;
    EXPECT_EQ(r.out.find("Signature: 01Eh 021h 0FFh") != std::string::npos,
              c.code == 0 && c.dos.size() > 2)
        << r.out;
  }
  expectclean();
}

// A difference that stays after the last repeat: listed, and the run still
// ends with 0, as this edition has no code for it.
TEST_F(Eprom, At89cVerifyDifferenceEndsWithZero) {
  writefile(file("zero.bin"), std::string(256, '\x00'));
  ptyrun p(program, args("AT89C2051", {file("zero.bin"), "/E", "/W", "/C", "/A2"},
                         {"--sim-fault=stuck=0x40:0x81"}));
  ASSERT_TRUE(p.waitfor("Insert IC"));
  p.send(" ");
  ASSERT_TRUE(p.waitfor("Repeating - 2.cycle")) << p.text();
  ASSERT_TRUE(p.waitfor("Address: 0040h:   Expected: 00h Found: 81h")) << p.text();
  ASSERT_TRUE(p.waitfor("Any key...")) << p.text();
  p.send(" ");
  ASSERT_TRUE(p.waitfor("Compare error !!!"));
  ASSERT_TRUE(p.waitfor("READY."));
  p.send(" ");
  EXPECT_EQ(p.finish(), 0);
  expectclean();
}

// Every text of this edition's /H that waits for a key, in order: the
// mode, data and address lines without their M, D and A numbers.
std::vector<std::string> hwprompts() {
  std::vector<std::string> v = {"ledon",       "ledoff", "uccset",  "upp5set",   "upp12set",
                                "upp12.5set",  "uppres", "uccres",  "xtset (INC)", "xtres",
                                "progset",     "progres", "setmode 1", "setmode 2", "setmode 4",
                                "setmode 8",   "setmode 0", "dataoutset"};
  char line[64];
  for (int k = 0; k < 8; ++k) {
    std::snprintf(line, sizeof line, "    Out: %02x  In: %02x", 1 << k, 1 << k);
    v.push_back(line);
  }
  v.push_back("dataoutres");
  for (int k = 0; k < 16; ++k) {
    std::snprintf(line, sizeof line, "    Adr: %04x", 1 << k);
    v.push_back(line);
  }
  v.push_back("DATA In: ");
  return v;
}

// The live display is the last step: the key that ends it, ESC too, is
// left unread and the test ends with 0.
// --fast is for the AT89C rows: an EPROM row runs exactly as without it,
// line for line and wait for wait.
TEST_F(Eprom, FastLeavesTheEpromRowsAlone) {
  writefile(file("e.bin"), pattern(256, 5));
  simreport r[2];
  std::string chip[2];
  for (int fast = 0; fast < 2; ++fast) {
    ::remove(state().c_str());
    ::remove(meta().c_str());
    std::vector<std::string> a = args("27C64", {file("e.bin"), "/W", "/C", "/D23"});
    if (fast) a.push_back("--fast");
    piperesult p = piped(a, std::string("  "));
    EXPECT_EQ(p.code, 0) << p.out << p.err;
    r[fast] = report();
    chip[fast] = readfile(state());
    expectclean();
  }
  EXPECT_EQ(chip[1], chip[0]);
  EXPECT_EQ(chip[0].substr(0, 256), pattern(256, 5));
  EXPECT_GT(r[0].num("waitus"), 0) << r[0].text;
  for (const char* key : {"accesses", "loops", "delayms", "waitus", "warnings", "errors"})
    EXPECT_EQ(r[1].get(key), r[0].get(key)) << key;
}

TEST_F(Eprom, HardwareTestEndsAtTheLiveDisplay) {
  for (const char* key : {" ", "\x1b"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(key)));
    ptyrun p(program, args("none", {"/H"}));
    ASSERT_TRUE(p.waitfor("T E S T  !")) << p.text();
    for (const std::string& prompt : hwprompts()) {
      ASSERT_TRUE(p.waitfor(prompt)) << prompt << "\n" << p.text();
      if (prompt != "DATA In: ") p.send(" ");
    }
    p.send(key);
    ASSERT_TRUE(p.waitfor("END T E S T  !")) << p.text();
    EXPECT_EQ(p.finish(), 0);
    const std::string t = p.text();
    EXPECT_EQ(t.find("for FLASH"), std::string::npos) << t;
    EXPECT_EQ(t.find("TERMINATED"), std::string::npos) << t;
    EXPECT_EQ(t.find(" M1"), std::string::npos) << t;
    expectclean();
  }
}

}  // namespace
