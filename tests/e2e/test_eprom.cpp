// veltro-eprom on the simulated board, as a user meets it on a terminal:
// its usage screens, the AT89C parts in this edition (power-up without
// XT, the ESC checks per chip, no code for a difference), its hardware
// test, and the EPROMs' chip cycle.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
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
TEST_F(Eprom, At89cVerifyDifferenceEndsWithFive) {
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
  EXPECT_EQ(p.finish(), 5);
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


// ESC at any step of /H with a 2716 on its adapter: the outside supply
// that "setmode 2" switched onto VPP goes off with Ucc and Upp, and the
// user was told first that the socket must be empty.
TEST_F(Eprom, EscInTheHardwareTestLeavesNoSupplyOn) {
  const std::vector<std::string> prompts = hwprompts();
  for (std::size_t n = 0; n + 1 < prompts.size(); ++n) {
    SCOPED_TRACE(prompts[n]);
    piperesult r = piped(args("2716", {"/H", "/D16"}), std::string(n, ' ') + "\x1b");
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find(prompts[n] + "\n\a\nTERMINATED\n"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("the socket must be empty"), std::string::npos) << r.err;
    const simreport rep = report();
    EXPECT_EQ(rep.get("ucc"), "0") << rep.text;
    EXPECT_EQ(rep.get("upp"), "off") << rep.text;
    EXPECT_EQ(rep.get("extvpp"), "off") << rep.text;
  }
}

// ESC typed during a long write is kept for the ESC check after it: the
// run ends there with 2, before the compare, with the socket off.
TEST_F(Eprom, EscDuringTheWriteEndsTheRun) {
  writefile(file("prog.bin"), pattern(256, 21));
  ptyrun p(program, args("27C64", {file("prog.bin"), "/W", "/C", "/D64", "/Q"},
                         {"--sim-erased", "--sim-time=real"}));
  ASSERT_TRUE(p.waitfor("Insert IC"));
  p.send(" ");
  ASSERT_TRUE(p.waitfor("Writing - programming")) << p.text();
  ASSERT_TRUE(p.waitfor("0010h ")) << p.text();
  p.send("\x1b");
  ASSERT_TRUE(p.waitfor("TERMINATED")) << p.text();
  ASSERT_TRUE(p.waitfor("Remove IC and press space ...")) << p.text();
  p.send(" ");
  EXPECT_EQ(p.finish(), 2);
  EXPECT_EQ(p.text().find("Comparing"), std::string::npos) << p.text();
  EXPECT_EQ(p.text().find("READY."), std::string::npos) << p.text();
  const simreport r = report();
  EXPECT_EQ(r.get("ucc"), "0") << r.text;
  EXPECT_EQ(r.get("upp"), "off") << r.text;
  expectclean();
}

// The EPROMs: each type on its adapter, with its /D number and size.
struct epromtype {
  const char* chip;
  const char* dswitch;
  std::size_t size;
  bool pulsewarnings;  // the default 1 ms pulses are outside its data sheet's windows
};

// The 27C256 takes its pulse as mode value 0, so the chain's register
// writes add to its length (1.56 ms at the default port pause); the 2716
// and 2732 ask for 50 ms pulses.
const epromtype eproms[] = {
    {"27C64", "/D64", 8192, false},   {"27C128", "/D128", 16384, false},
    {"27C256", "/D256", 32768, true}, {"27C512", "/D512", 65536, false},
    {"2716", "/D16", 2048, true},     {"2732", "/D32", 4096, true},
};

// Every warning of the report is a pulse outside the data sheet's widths.
void onlypulsewidths(const simreport& r) {
  for (const std::string& w : r.warnings)
    EXPECT_NE(w.find(" pulse of "), std::string::npos) << w;
}

// Erased chip, /E /W /C at the default pulses: the erased test passes, so
// no programmability test; every byte lands, the compare passes, the
// simulator counts no error. Each image fills its EPROM, so every address
// line is used, the top one included: an adapter that missed one would
// write the upper half over the lower and fail the compare.
TEST_F(Eprom, WriteAndCompareOnEveryType) {
  for (const epromtype& t : eproms) {
    SCOPED_TRACE(t.chip);
    const std::size_t n = t.size;
    const std::string image = pattern(n, 11);
    writefile(file("prog.bin"), image);
    ::remove(state().c_str());
    EXPECT_EQ(simple(args(t.chip, {file("prog.bin"), "/E", "/W", "/C", t.dswitch},
                          {"--sim-erased"})),
              0)
        << last;
    const std::string screen = last;
    for (const std::string& line :
         {std::string("Veltro Programmer   V 3.1  Device: ") + t.chip, std::string("Test >FF<"),
          "File length: " + std::to_string(n) + " bytes", std::string("Writing - programming"),
          std::string("Comparing")})
      EXPECT_NE(screen.find(line), std::string::npos) << line << "\n" << screen;
    EXPECT_NE(screen.find("Max t: "), std::string::npos) << screen;
    for (const char* absent : {"Test programmable", "Expected", "error", "TERMINATED"})
      EXPECT_EQ(screen.find(absent), std::string::npos) << absent << "\n" << screen;
    EXPECT_EQ(readfile(state()), image);
    const simreport r = report();
    EXPECT_EQ(r.num("errors"), 0) << r.text;
    EXPECT_EQ(r.get("extvpp"), "off") << r.text;
    EXPECT_EQ(r.get("damaged"), "no") << r.text;
    if (!t.pulsewarnings) {
      EXPECT_EQ(r.num("warnings"), 0) << r.text;
    }
    onlypulsewidths(r);
    expectclean();
  }
}

// The 2716's and 2732's standard 50 ms pulse: one pulse, no final pulse,
// and nothing outside the data sheet.
TEST_F(Eprom, FiftyMsPulsesForThe2716And2732) {
  for (const epromtype& t : {eproms[4], eproms[5]}) {
    SCOPED_TRACE(t.chip);
    const std::string image = pattern(200, 3);
    writefile(file("prog.bin"), image);
    ::remove(state().c_str());
    EXPECT_EQ(simple(args(t.chip, {file("prog.bin"), "/W", "/C", t.dswitch, "/X500", "/Y1", "/Z0"},
                          {"--sim-erased"})),
              0)
        << last;
    EXPECT_NE(last.find("Max t: 50.0 ms"), std::string::npos) << last;
    EXPECT_EQ(readfile(state()), image + ff(t.size - 200));
    EXPECT_EQ(report().num("warnings"), 0) << report().text;
    expectclean();
  }
}

// --fast on every type: erased test, write and compare of an image past
// the top address line's boundary, at the default pulses and the quick
// pulses (/X1 /Y25 /Z0) on the 27C parts, at the 50 ms pulse on the 2716
// and 2732. Every byte lands and the simulator finds nothing outside the
// data sheets: no error, no warning.
TEST_F(Eprom, FastWritesEveryTypeWithinTheDataSheets) {
  struct fastcase {
    const epromtype& type;
    std::vector<std::string> pulses;
    const char* maxt;
  };
  const fastcase cases[] = {
      {eproms[0], {}, "Max t: "},  {eproms[1], {}, "Max t: "},
      {eproms[2], {}, "Max t: "},  {eproms[3], {}, "Max t: "},
      {eproms[0], {"/X1", "/Y25", "/Z0"}, "Max t: "}, {eproms[1], {"/X1", "/Y25", "/Z0"}, "Max t: "},
      {eproms[2], {"/X1", "/Y25", "/Z0"}, "Max t: "}, {eproms[3], {"/X1", "/Y25", "/Z0"}, "Max t: "},
      {eproms[4], {"/X500", "/Y1", "/Z0"}, "Max t: 50.0 ms"},
      {eproms[5], {"/X500", "/Y1", "/Z0"}, "Max t: 50.0 ms"},
  };
  for (const fastcase& c : cases) {
    const epromtype& t = c.type;
    SCOPED_TRACE(testing::Message() << t.chip << " " << testing::PrintToString(c.pulses));
    const std::size_t n = t.size == 32768 ? 0x4000 + 300 : t.size == 65536 ? 0x8000 + 300 : 600;
    const std::string image = pattern(n, 7);
    writefile(file("prog.bin"), image);
    ::remove(state().c_str());
    std::vector<std::string> dos = {file("prog.bin"), "/E", "/W", "/C", t.dswitch};
    dos.insert(dos.end(), c.pulses.begin(), c.pulses.end());
    EXPECT_EQ(simple(args(t.chip, dos, {"--sim-erased", "--fast"})), 0) << last;
    EXPECT_NE(last.find("Comparing"), std::string::npos) << last;
    EXPECT_NE(last.find(c.maxt), std::string::npos) << last;
    for (const char* absent : {"Expected", "error", "TERMINATED"})
      EXPECT_EQ(last.find(absent), std::string::npos) << absent << "\n" << last;
    EXPECT_EQ(readfile(state()), image + ff(t.size - n));
    const simreport r = report();
    EXPECT_EQ(r.num("errors"), 0) << r.text;
    EXPECT_EQ(r.num("warnings"), 0) << r.text;
    expectclean();
  }
}

// An image of FFh only: every address shown, no pulse, 0.0 ms.
TEST_F(Eprom, BlankImageGivesNoPulse) {
  writefile(file("ff.bin"), ff(300));
  EXPECT_EQ(simple(args("27C64", {file("ff.bin"), "/W", "/C", "/D64"}, {"--sim-erased"})), 0)
      << last;
  const std::string screen = last;
  EXPECT_NE(screen.find("Max t: 0.0 ms"), std::string::npos) << screen;
  EXPECT_NE(last.find("012Bh "), std::string::npos) << last;
  EXPECT_EQ(screen.find("Max t:  "), std::string::npos) << "no running line without a pulse";
  EXPECT_EQ(readfile(state()), ff(8192));
  expectclean();
}

// A programmed byte at 0123h: listed, the pause, the error, no write.
TEST_F(Eprom, ErasedTestFindsAProgrammedByte) {
  std::string chip = ff(8192);
  chip[0x123] = '\x5A';
  writefile(state(), chip);
  writefile(file("prog.bin"), pattern(64));
  ptyrun p(program, args("27C64", {file("prog.bin"), "/E", "/W", "/C", "/D64"}));
  ASSERT_TRUE(p.waitfor("Insert IC"));
  p.send(" ");
  ASSERT_TRUE(p.waitfor("Test >FF<"));
  ASSERT_TRUE(p.waitfor("0123h:   Expected: FFh Found: 5Ah")) << p.text();
  ASSERT_TRUE(p.waitfor("Any key...")) << p.text();
  p.send(" ");
  ASSERT_TRUE(p.waitfor("Check empty error !!!")) << p.text();
  ASSERT_TRUE(p.waitfor("READY.")) << p.text();
  p.send(" ");
  EXPECT_EQ(p.finish(), 5);
  const std::string t = p.text();
  for (const char* absent : {"Writing", "Comparing", "Test programmable"})
    EXPECT_EQ(t.find(absent), std::string::npos) << absent << "\n" << t;
  EXPECT_EQ(readfile(state()), chip);
  expectclean();
}

// Without /E the programmability test runs first: a 0 bit where the image
// needs a 1 stops the cycle before any pulse.
TEST_F(Eprom, ProgrammabilityTest) {
  std::string image = pattern(64, 2);
  image[0x20] = '\xFF';
  image[0x21] = '\x01';
  writefile(file("prog.bin"), image);
  std::string chip = ff(8192);
  chip[0x20] = '\x7F';  // a bit the image wants 1 is already 0
  chip[0x21] = '\x00';
  writefile(state(), chip);
  ptyrun p(program, args("27C64", {file("prog.bin"), "/W", "/C", "/D64"}));
  ASSERT_TRUE(p.waitfor("Insert IC"));
  p.send(" ");
  ASSERT_TRUE(p.waitfor("Test programmable")) << p.text();
  ASSERT_TRUE(p.waitfor("0020h:   Expected: FFh Found: 7Fh")) << p.text();
  ASSERT_TRUE(p.waitfor("Any key...")) << p.text();
  p.send(" ");
  ASSERT_TRUE(p.waitfor("0021h:   Expected: 01h Found: 00h")) << p.text();
  ASSERT_TRUE(p.waitfor("Can not be programmed !")) << p.text();
  ASSERT_TRUE(p.waitfor("READY.")) << p.text();
  p.send(" ");
  EXPECT_EQ(p.finish(), 5);
  EXPECT_EQ(p.text().find("Writing - programming"), std::string::npos) << p.text();
  EXPECT_EQ(readfile(state()), chip);
  expectclean();
}

// The compare's listing and its keys, with no repeat to follow: the first
// difference waits for a key; then a waiting ESC stops the listing, any
// other key holds it until the next, ESC included.
TEST_F(Eprom, CompareListingKeys) {
  const std::string image = pattern(256, 4);
  std::string chip = image + ff(8192 - 256);
  for (std::size_t a : {0x10, 0x20, 0x30}) chip[a] = static_cast<char>(~image[a]);
  writefile(file("prog.bin"), image);
  struct {
    const char* keys;
    int listed;
    bool broke;
  } cases[] = {{" ", 3, false}, {" \x1b", 1, true}, {" x\x1b", 1, true}, {" xy", 3, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.keys)));
    writefile(state(), chip);
    ptyrun p(program, args("27C64", {file("prog.bin"), "/C", "/D64"}));
    ASSERT_TRUE(p.waitfor("Insert IC"));
    p.send(" ");
    ASSERT_TRUE(p.waitfor("Comparing")) << p.text();
    ASSERT_TRUE(p.waitfor("Any key...")) << p.text();
    p.send(c.keys);
    ASSERT_TRUE(p.waitfor("Compare error !!!")) << p.text();
    ASSERT_TRUE(p.waitfor("READY.")) << p.text();
    p.send(" ");
    EXPECT_EQ(p.finish(), 5);
    const std::string t = p.text();
    int listed = 0;
    for (std::size_t a : {0x10, 0x20, 0x30}) {
      char line[64];
      std::snprintf(line, sizeof line, "%04Xh:   Expected: %02Xh Found: %02Xh",
                    static_cast<unsigned>(a), static_cast<unsigned char>(image[a]),
                    static_cast<unsigned char>(chip[a]));
      if (t.find(line) != std::string::npos) listed++;
    }
    EXPECT_EQ(listed, c.listed) << t;
    EXPECT_EQ(t.find("Break") != std::string::npos, c.broke) << t;
    EXPECT_EQ(t.find("Any key..."), t.rfind("Any key...")) << "one pause only\n" << t;
    EXPECT_EQ(readfile(state()), chip);
    expectclean();
  }
}

// Bits that never program: the final read back stops the write with the
// address, the byte and what came back; no compare follows.
TEST_F(Eprom, ByteThatWillNotProgramStopsTheWrite) {
  std::string image = pattern(64, 6);
  image[0x10] = '\x00';
  writefile(file("prog.bin"), image);
  ptyrun p(program, args("27C64", {file("prog.bin"), "/W", "/C", "/D64"},
                         {"--sim-erased", "--sim-fault=stuck=0x10:0x81"}));
  ASSERT_TRUE(p.waitfor("Insert IC"));
  p.send(" ");
  ASSERT_TRUE(p.waitfor("Writing - programming")) << p.text();
  ASSERT_TRUE(p.waitfor("0010: Expected: 00  Found: 81")) << p.text();
  ASSERT_TRUE(p.waitfor("Max t: ")) << p.text();
  ASSERT_TRUE(p.waitfor("READY.")) << p.text();
  p.send(" ");
  EXPECT_EQ(p.finish(), 5);
  EXPECT_EQ(p.text().find("Comparing"), std::string::npos) << p.text();
  const std::string got = readfile(state());
  EXPECT_EQ(got.substr(0, 0x10), image.substr(0, 0x10));
  EXPECT_EQ(got.substr(0x11), ff(8192 - 0x11)) << "nothing written after it";
  EXPECT_EQ(report().num("errors"), 0) << report().text;
  expectclean();
}

// A 27C256 compare whose listing restarts above 4000h: each restart sets
// A14 (the prog line) for where it starts, so the differences listed are
// exactly the chip's, below the boundary, across it and above it.
TEST_F(Eprom, CompareListsDifferencesAbove4000h) {
  const std::string image = pattern(32768, 15);
  std::string chip = image;
  const std::size_t differ[] = {0x0100, 0x4100, 0x6000};
  for (std::size_t a : differ) chip[a] = static_cast<char>(~image[a]);
  writefile(file("prog.bin"), image);
  writefile(state(), chip);
  ptyrun p(program, args("27C256", {file("prog.bin"), "/C", "/D256"}));
  ASSERT_TRUE(p.waitfor("Insert IC"));
  p.send(" ");
  ASSERT_TRUE(p.waitfor("Any key...")) << p.text();
  p.send(" ");
  ASSERT_TRUE(p.waitfor("Compare error !!!")) << p.text();
  ASSERT_TRUE(p.waitfor("READY.")) << p.text();
  p.send(" ");
  EXPECT_EQ(p.finish(), 5);
  const std::string t = p.text();
  std::vector<std::string> listed, expected;
  for (std::size_t at = t.find(":   Expected: "); at != std::string::npos;
       at = t.find(":   Expected: ", at + 1))
    listed.push_back(t.substr(at - 5, t.find('\r', at) - (at - 5)));
  for (std::size_t a : differ) {
    char line[64];
    std::snprintf(line, sizeof line, "%04Xh:   Expected: %02Xh Found: %02Xh",
                  static_cast<unsigned>(a), static_cast<unsigned char>(image[a]),
                  static_cast<unsigned char>(chip[a]));
    expected.push_back(line);
  }
  EXPECT_EQ(listed, expected) << t;
  EXPECT_EQ(readfile(state()), chip);
  expectclean();
}

// The closing "Max t" line of each write (the running one has two blanks).
std::vector<std::string> maxtlines(const std::string& text) {
  std::vector<std::string> found;
  for (std::size_t at = text.find("Max t: "); at != std::string::npos;
       at = text.find("Max t: ", at + 1))
    if (text[at + 7] != ' ') found.push_back(text.substr(at, text.find('\r', at) - at));
  return found;
}

// Two chips in one run (R at READY): the longest pulse count starts at 0
// for each write. The first, erased, has bytes that need several quick
// pulses; the second is the same chip again, already programmed, where
// every byte reads back after the first.
TEST_F(Eprom, MaxTimeIsPerChip) {
  writefile(file("prog.bin"), pattern(300, 16));
  ptyrun p(program, args("27C64", {file("prog.bin"), "/W", "/C", "/D64", "/X1", "/Y25", "/Z0"},
                         {"--sim-erased"}));
  ASSERT_TRUE(p.waitfor("Insert IC"));
  p.send(" ");
  ASSERT_TRUE(p.waitfor("READY.")) << p.text();
  p.send("R");
  ASSERT_TRUE(p.waitfor("READY.")) << p.text();
  p.send(" ");
  EXPECT_EQ(p.finish(), 0);
  const std::vector<std::string> maxt = maxtlines(p.text());
  ASSERT_EQ(maxt.size(), 2u) << p.text();
  EXPECT_NE(maxt[0], "Max t: 0.1 ms") << "some byte of an erased chip needs more than one pulse";
  EXPECT_EQ(maxt[1], "Max t: 0.1 ms") << maxt[0];
  EXPECT_EQ(p.text().find("Expected"), std::string::npos) << p.text();
  expectclean();
}

// The read covers the whole EPROM, whatever /F says.
TEST_F(Eprom, ReadWritesTheWholeEprom) {
  for (bool force : {false, true}) {
    SCOPED_TRACE(force);
    const std::string chip = pattern(2048, 9);
    writefile(state(), chip);
    ::remove(file("out.bin").c_str());
    std::vector<std::string> dos = {file("out.bin"), "/R", "/D16"};
    if (force) dos.push_back("/F");
    EXPECT_EQ(simple(args("2716", dos)), 0) << last;
    EXPECT_NE(last.find("Reading"), std::string::npos) << last;
    EXPECT_EQ(readfile(file("out.bin")), chip);
    expectclean();
  }
}

// Loading: a file longer than the EPROM, the /F range, the /G pattern and
// the /M checksum byte.
TEST_F(Eprom, LoadingTheImage) {
  {  // 40000 bytes for a 27C256: the first 32768 are programmed and compared.
    const std::string image = pattern(40000, 8);
    writefile(file("big.bin"), image);
    EXPECT_EQ(simple(args("27C256", {file("big.bin"), "/W", "/C", "/D256"}, {"--sim-erased"})), 0)
        << last;
    const std::string screen = last;
    EXPECT_NE(screen.find("File length: 40000 bytes"), std::string::npos) << screen;
    EXPECT_NE(screen.find("File length exceeded EEPROM !"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("Compare error"), std::string::npos) << screen;
    EXPECT_EQ(readfile(state()), image.substr(0, 32768));
    expectclean();
  }
  {  // 10 bytes: the compare covers them only, or with /F the whole chip as FFh.
    const std::string image = pattern(10, 8);
    writefile(file("ten.bin"), image);
    std::string chip = image + ff(8192 - 10);
    chip[0x100] = '\x00';
    for (bool force : {false, true}) {
      SCOPED_TRACE(force);
      writefile(state(), chip);
      std::vector<std::string> dos = {file("ten.bin"), "/C", "/D64"};
      if (force) dos.push_back("/F");
      ptyrun p(program, args("27C64", dos));
      ASSERT_TRUE(p.waitfor("Insert IC"));
      p.send(" ");
      if (force) {
        ASSERT_TRUE(p.waitfor("0100h:   Expected: FFh Found: 00h")) << p.text();
        ASSERT_TRUE(p.waitfor("Any key..."));
        p.send(" ");
        ASSERT_TRUE(p.waitfor("Compare error !!!"));
      }
      ASSERT_TRUE(p.waitfor("READY.")) << p.text();
      p.send(" ");
      EXPECT_EQ(p.finish(), force ? 5 : 0);
      EXPECT_EQ(p.text().find("Compare error") != std::string::npos, force) << p.text();
    }
  }
  {  // /G1 on a 27C128: 00h to FEh over and over, every byte programmed.
    ::remove(state().c_str());
    EXPECT_EQ(simple(args("27C128", {"/G1", "/W", "/C", "/D128"}, {"--sim-erased"})), 0) << last;
    std::string expect(16384, '\0');
    for (std::size_t a = 0; a < expect.size(); ++a) expect[a] = static_cast<char>(a % 255);
    EXPECT_EQ(readfile(state()), expect);
    expectclean();
  }
  {  // /M: the whole EPROM, the last byte makes the sum 0.
    ::remove(state().c_str());
    const std::string image = pattern(100, 12);
    writefile(file("prog.bin"), image);
    EXPECT_EQ(simple(args("2716", {file("prog.bin"), "/M", "/W", "/C", "/D16"}, {"--sim-erased"})),
              0)
        << last;
    const std::string got = readfile(state());
    ASSERT_EQ(got.size(), 2048u);
    unsigned sum = 0;
    for (char b : got) sum += static_cast<unsigned char>(b);
    EXPECT_EQ(sum % 256, 0u);
    EXPECT_EQ(got.substr(0, 100), image);
    char line[40];
    std::snprintf(line, sizeof line, "Checksum set to: %02Xh",
                  static_cast<unsigned char>(got[2047]));
    EXPECT_NE(last.find(line), std::string::npos) << last;
    expectclean();
  }
}

// The file errors end with 3 after the remove prompt.
TEST_F(Eprom, FileErrorsEndWithThree) {
  writefile(file("empty.bin"), "");
  for (const char* name : {"missing.bin", "empty.bin"}) {
    SCOPED_TRACE(name);
    ptyrun p(program, args("27C64", {file(name), "/W", "/D64"}, {"--sim-erased"}));
    ASSERT_TRUE(p.waitfor("Insert IC"));
    p.send(" ");
    ASSERT_TRUE(p.waitfor("Remove IC and press space ...")) << p.text();
    p.send(" ");
    EXPECT_EQ(p.finish(), 3);
    expectclean();
  }
  EXPECT_EQ(readfile(state()), ff(8192));
}

// Ctrl-Q stops the walk it comes in; another key before it is put back
// once, then dropped, so the Ctrl-Q behind it is still seen.
TEST_F(Eprom, CtrlQStopsTheWalk) {
  piperesult r = piped(args("27C64", {"/E", "/D64", "/Q"}, {"--sim-erased"}),
                       std::string(" x\x11"));
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("\r0002h\a\r\nTERMINATED\r\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("0003h"), std::string::npos);
  EXPECT_EQ(r.out.find("Check empty error"), std::string::npos);
  expectclean();
}

// A repeat is a fresh cycle. Ctrl-Q in the erased test stops it with
// nothing found, so the write follows without the programmability test,
// in the repeat as in the first cycle. The keys come from a pipe, so each
// look takes the next: the first cycle's erased test and write take a
// Ctrl-Q each (the write leaves 0002h unprogrammed), the ESC checks after
// them a key each, the compare's walk and listing three (a key put back
// and dropped at the next look, another put back at 0002h, taken again by
// the listing with the one after it); the repeat's erased test takes the
// last Ctrl-Q at 0000h, before the byte programmed at 0001h, and its
// write and compare find no key left.
TEST_F(Eprom, RepeatAfterCtrlQInItsErasedTestGoesOnToWrite) {
  const std::string image("\xFF\x00\x00", 3);
  writefile(file("prog.bin"), image);
  const piperesult r = piped(
      args("27C64", {file("prog.bin"), "/E", "/W", "/C", "/A2", "/D64", "/Q"}, {"--sim-erased"}),
      std::string(" \x11" "1" "\x11" "2" "345" "\x11"));
  EXPECT_EQ(r.code, 0) << r.out;
  const std::string& t = r.out;
  const std::size_t repeat = t.find("Repeating - 2.cycle");
  ASSERT_NE(repeat, std::string::npos) << t;
  const std::string first = t.substr(0, repeat), second = t.substr(repeat);
  EXPECT_NE(first.find("0002h:   Expected: 00h Found: FFh"), std::string::npos) << first;
  for (const std::string& cycle : {first, second}) {
    SCOPED_TRACE(cycle);
    const std::size_t erased = cycle.find("Test >FF<"), stop = cycle.find("TERMINATED", erased),
                      write = cycle.find("Writing - programming");
    ASSERT_NE(erased, std::string::npos);
    EXPECT_NE(stop, std::string::npos);
    EXPECT_NE(write, std::string::npos);
    EXPECT_LT(stop, write);
    for (const char* absent : {"Check empty error", "Test programmable"})
      EXPECT_EQ(cycle.find(absent), std::string::npos) << absent;
  }
  EXPECT_EQ(second.find("Compare error"), std::string::npos);
  EXPECT_EQ(t.find("Repeating - 3.cycle"), std::string::npos);
  EXPECT_EQ(readfile(state()), image + ff(8192 - 3));
  expectclean();
}

// ESC between the steps ends the run with 2; a signal switches the socket
// off and ends without prompts, the outside supply of a 2716 included.
TEST_F(Eprom, EscAndSignals) {
  writefile(file("prog.bin"), pattern(200, 13));
  {
    piperesult r = piped(args("27C64", {file("prog.bin"), "/W", "/D64"}, {"--sim-erased"}),
                         std::string(" \x1b"));
    EXPECT_EQ(r.code, 2) << r.out;
    EXPECT_NE(r.out.find("TERMINATED"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Writing - programming"), std::string::npos) << r.out;
    expectclean();
  }
  for (int signo : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signo);
    ::remove(state().c_str());
    // Real time with 50 ms pulses, so that the write is still going.
    ptyrun p(program, args("2716", {file("prog.bin"), "/W", "/D16", "/X500", "/Y1", "/Z0", "/Q"},
                           {"--sim-erased", "--sim-time=real"}));
    ASSERT_TRUE(p.waitfor("Insert IC"));
    p.send(" ");
    ASSERT_TRUE(p.waitfor("Writing - programming")) << p.text();
    ASSERT_TRUE(p.waitfor("0003h ")) << p.text();
    if (signo == SIGINT) {
      p.send("\x03");
      ASSERT_TRUE(p.waitfor("Vole, don't press CTRL BREAK !!!")) << p.text();
      ASSERT_TRUE(p.waitfor("Remove IC and press space ...")) << p.text();
      p.send(" ");
      EXPECT_EQ(p.finish(), 4);
    } else {
      p.signal(signo);
      EXPECT_EQ(p.finish(), 128 + signo);
      EXPECT_EQ(p.text().find("Remove IC"), std::string::npos) << p.text();
    }
    const simreport r = report();
    EXPECT_EQ(r.get("extvpp"), "off") << r.text;
    EXPECT_EQ(r.get("damaged"), "no") << r.text;
    expectclean();
  }
}

// A compare that fails with /E /W /C /A3: the repeat begins with the
// erased test, which now finds the programmed bytes, so no second write.
// The write is stopped with Ctrl-Q to leave bytes unprogrammed.
TEST_F(Eprom, RepeatStartsWithTheErasedTest) {
  const std::string image = pattern(16, 14);
  writefile(file("prog.bin"), image);
  ptyrun p(program, args("2716", {file("prog.bin"), "/E", "/W", "/C", "/A3", "/D16", "/Q"},
                         {"--sim-erased", "--sim-time=real"}));
  ASSERT_TRUE(p.waitfor("Insert IC"));
  p.send(" ");
  ASSERT_TRUE(p.waitfor("Writing - programming")) << p.text();
  ASSERT_TRUE(p.waitfor("0002h ")) << p.text();
  p.send("\x11");
  ASSERT_TRUE(p.waitfor("TERMINATED")) << p.text();
  ASSERT_TRUE(p.waitfor("Comparing")) << p.text();
  ASSERT_TRUE(p.waitfor("Compare error !!!")) << p.text();
  ASSERT_TRUE(p.waitfor("Repeating - 2.cycle")) << p.text();
  ASSERT_TRUE(p.waitfor("Test >FF<")) << p.text();
  ASSERT_TRUE(p.waitfor("0000h:   Expected: FFh Found: ")) << p.text();
  ASSERT_TRUE(p.waitfor("Check empty error !!!")) << p.text();
  ASSERT_TRUE(p.waitfor("READY.")) << p.text();
  p.send(" ");
  EXPECT_EQ(p.finish(), 5);
  const std::string t = p.text();
  EXPECT_EQ(t.find("Writing - programming"), t.rfind("Writing - programming")) << t;
  EXPECT_EQ(t.find("Any key..."), std::string::npos) << "a repeat lists without pausing\n" << t;
  EXPECT_EQ(t.find("Repeating - 3.cycle"), std::string::npos) << t;
  expectclean();
}

// /X is a 16-bit number, as in the original: /X65536 is /X0, pulses of no
// length. The image does not program, and the run must not pass for a good
// one: the compare finds the first byte wrong and the run ends with 5.
TEST_F(Eprom, PulseLengthThatWrapsToZeroEndsWithTheFailedCompare) {
  const std::string image = pattern(256, 15);
  writefile(file("prog.bin"), image);
  piperesult r = piped(args("27C64", {file("prog.bin"), "/W", "/C", "/D64", "/X65536"},
                            {"--sim-erased"}),
                       std::string(8, ' '));
  EXPECT_EQ(r.code, 5) << r.out << r.err;
  EXPECT_NE(r.out.find("Max t: 0.0 ms"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Expected: "), std::string::npos) << r.out;
  EXPECT_TRUE(readfile(state()).compare(0, image.size(), image) != 0) << "programmed";
  expectclean();
}

}  // namespace
