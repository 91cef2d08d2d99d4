// The usage screens as a user and a batch file meet them: on a terminal the
// two pages with their keys, on pipes the plain text, and --help, --version.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace {

// The expected lines, in the order they must come. block() looks for the first of them and
// compares from there, so that entry has to be a line that doesn't turn up earlier in the output.
// Lines are compared whole, so the blanks inside them count as well.
const std::vector<std::string> firstpage = {
    "Command line:",
    "VELTRO [filename] [/E] [/W] [/R] [/C] [/W1] [/W2] [/W3] [/S]",
    "                  [/Pn] [/Dn] [/An] [/F] [/H] [/Q] [/N] [/U]...",
    "/E....Erase",
    "/W....Write",
    "/R....Read",
    "/C....Compare",
    "/W1...Write memory lock bit 1",
    "/W2...Write memory lock bit 2",
    "/W3...Write memory lock bit 3 (for AT89C51 and above)",
    "/S....read Signature",
    "/Dn...Device:",
    "  /D1051   /D1..AT89C1051",
    "  /D2051   /D2..AT89C2051 (default)",
    "  /D51     /D3..AT89C51 UPP=12V",
    "  /D52     /D4..AT89C52 UPP=12V",
    "  /D515    /D5..AT89C51 UPP= 5V",
    "  /D525    /D6..AT89C52 UPP= 5V",
    "  /D55     /D7..AT89C55 UPP=12V",
    "  /D555    /D8..AT89C55 UPP= 5V",
    "  /D4051   /D15.AT89C4051",
};
// Kept out of firstpage because its place is checked differently: the last line of the screen on a
// terminal, somewhere among the lines on a pipe. The leading blanks belong to the expected line;
// the calls that wait for the prompt look for its words alone.
const std::string firstprompt =
    "                                            Press space for extra options...";

const std::vector<std::string> secondpage = {
    "Extra options",
    "",
    "/Pn...LPT Port 1\u2264n\u22644 (default connected port)",
    "/An...repeAt if compare error; 1\u2264n\u226410 (default 0)",
    "/F....Force all range of memory",
    "/Gn...Generate data n=1..test  n=2 or n=0..>00<",
    "/M ...generate checksuM (last byte of memory)",
    "/Q....Quiet (no sound)",
    "/Tn...Time constant for communication",
    "/O....OE=LOW while Ucc up",
    "/N....No check IO type and Windows",
    "/L....Append file without prompting",
    "/Ln...No wait for insert IC (1-start, 2-end)",
    "/L3...Do not test programmable",
    "/U....Overwrite file without asking",
    "/H....Test HW",
    "",
    "Return code = 0 if OK.",
    "",
};
const std::string secondprompt =
    "                                                              Press key...";

// The lines from the one that starts the block on, as many as it has;
// empty when its first line is not there.
std::vector<std::string> block(const std::vector<std::string>& lines,
                               const std::vector<std::string>& expected) {
  auto at = std::find(lines.begin(), lines.end(), expected.front());
  if (at == lines.end()) return {};
  // Cut to what is left, so a page that breaks off early comes back short and the comparison fails
  // with the missing lines listed, with no read past the end. With 10 lines, the start found at
  // index 4 and 19 expected, n is min(19, 6) = 6.
  auto n = std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(expected.size()), lines.end() - at);
  return {at, at + n};
}

bool has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Ends in a build stamp like "Aug 25 1999   10:44:19".
bool endsinstamp(const std::string& line) {
  // A is an upper case letter, a a lower case one, D a blank or a digit, 9 a digit, and other
  // characters stand for themselves. D lets a one-digit day be padded with a blank. Just the shape
  // is checked: a day of 99 would pass.
  const std::string form = "Aaa D9 9999   99:99:99";
  if (line.size() < form.size()) return false;
  const std::string tail = line.substr(line.size() - form.size());
  for (std::size_t i = 0; i < form.size(); ++i) {
    // The ctype functions are undefined for negative values, which a plain char above 7Fh can be.
    unsigned char c = static_cast<unsigned char>(tail[i]);
    bool ok = form[i] == 'A'   ? std::isupper(c)
              : form[i] == 'a' ? std::islower(c)
              : form[i] == 'D' ? c == ' ' || std::isdigit(c)
              : form[i] == '9' ? std::isdigit(c) != 0
                               : c == static_cast<unsigned char>(form[i]);
    if (!ok) return false;
  }
  return true;
}

// The title and the credit line with the build stamp above the first page.
void expectheading(const std::vector<std::string>& lines) {
  // The two lines above "Command line:" are reached by stepping back, so the distance is asserted
  // first. A failed ASSERT leaves this helper but not the test that called it, which goes on with
  // its own checks.
  auto at = std::find(lines.begin(), lines.end(), firstpage.front());
  ASSERT_TRUE(at != lines.end());
  ASSERT_GE(at - lines.begin(), 2);
  EXPECT_EQ(*(at - 2), "Veltro Programmer  V 4.1 ");
  EXPECT_TRUE(endsinstamp(*(at - 1))) << *(at - 1);
}

// googletest makes a new fixture for each test, so each has its own dir. The options built from it
// go in front of the ones a test passes.
class Usage : public ::testing::Test {
 protected:
  e2e::tempdir dir;
  std::vector<std::string> args(std::vector<std::string> dosargs = {}) const {
    auto a = e2e::simoptions(dir);
    a.insert(a.end(), dosargs.begin(), dosargs.end());
    return a;
  }
};

TEST_F(Usage, TerminalShowsBothPagesAndEndsWithCodeOne) {
  e2e::ptyrun run(args());
  // The screen is read after the prompt has come, as the prompt is the last thing drawn; an
  // earlier look could catch half a page.
  ASSERT_TRUE(run.waitfor("Press space for extra options...")) << run.text();
  auto lines = e2e::screenlines(run.screen());
  expectheading(lines);
  EXPECT_EQ(block(lines, firstpage), firstpage);
  EXPECT_EQ(lines.back(), firstprompt);
  EXPECT_NE(run.raw().find("\x1b[2J"), std::string::npos);

  run.send(" ");
  ASSERT_TRUE(run.waitfor("Press key...")) << run.text();
  lines = e2e::screenlines(run.screen());
  EXPECT_EQ(block(lines, secondpage), secondpage);
  EXPECT_EQ(lines.back(), secondprompt);
  EXPECT_FALSE(has(lines, "/E....Erase")) << "the second page starts on a clear screen";

  run.send("x");
  EXPECT_EQ(run.finish(), 1);
}

TEST_F(Usage, AnyKeyButSpaceEndsAtTheFirstPage) {
  // The longer strings are single keys that send several bytes, such as cursor up as ESC [ A. They
  // have to end the program just as a one-byte key does. The program exits on the key, so each one
  // needs a run of its own.
  for (std::string key : {"x", "\r", "\x1b", "\x1b[A", "Y", "\x1bOP"}) {
    e2e::ptyrun run(args());
    ASSERT_TRUE(run.waitfor("Press space for extra options...")) << run.text();
    run.send(key);
    EXPECT_EQ(run.finish(), 1) << "key " << testing::PrintToString(key);
    EXPECT_EQ(run.text().find("Extra options"), std::string::npos)
        << "key " << testing::PrintToString(key);
  }
}

TEST_F(Usage, AnyKeyEndsAtTheSecondPage) {
  // The space is in the list too: it turns the page at the first prompt, but at the second it ends
  // the program like the others.
  for (std::string key : {" ", "q", "\x1b", "\x1b[B", "\r"}) {
    e2e::ptyrun run(args());
    ASSERT_TRUE(run.waitfor("Press space for extra options...")) << run.text();
    run.send(" ");
    ASSERT_TRUE(run.waitfor("Press key...")) << run.text();
    run.send(key);
    EXPECT_EQ(run.finish(), 1) << "key " << testing::PrintToString(key);
  }
}

TEST_F(Usage, BadArgumentsShowTheUsageScreen) {
  // The first entry is spelled out so that the element type of the list can be deduced; the bare
  // braces after it convert to that type. Several entries lie just outside what the screen offers:
  // /D9 between /D8 and /D15, /P5 above port 4, /W4 above /W3, and two file names where one is
  // taken.
  for (std::vector<std::string> bad : {std::vector<std::string>{"/D9"},
                                       {"/P5"},
                                       {"/W4"},
                                       {"/A1"},
                                       {"/E-1"},
                                       {"/L"},
                                       {"a.bin", "b.bin"}}) {
    auto res = e2e::runpiped(args(bad));
    EXPECT_EQ(res.code, 1) << bad.front();
    EXPECT_EQ(block(e2e::screenlines(res.out), firstpage), firstpage) << bad.front();
  }
}

TEST_F(Usage, PipedTextHasNoEscapesAndEndOfInputEnds) {
  auto res = e2e::runpiped(args());
  EXPECT_EQ(res.code, 1);
  EXPECT_EQ(res.out.find('\x1b'), std::string::npos);
  auto lines = e2e::screenlines(res.out);
  expectheading(lines);
  EXPECT_EQ(block(lines, firstpage), firstpage);
  EXPECT_TRUE(has(lines, firstprompt));
  EXPECT_FALSE(has(lines, "Extra options"));
  // Searched in the raw output, as the bell stands directly before the heading there, while the
  // split lines compared above have the heading without it.
  EXPECT_NE(res.out.find("\aCommand line:"), std::string::npos);
}

TEST_F(Usage, PipedSpaceGivesTheSecondPage) {
  // Nothing follows the space, so the second prompt meets the end of the input, and that too must
  // end the run with code 1.
  auto res = e2e::runpiped(args(), std::string(" "));
  EXPECT_EQ(res.code, 1);
  EXPECT_EQ(res.out.find('\x1b'), std::string::npos);
  auto lines = e2e::screenlines(res.out);
  EXPECT_EQ(block(lines, firstpage), firstpage);
  EXPECT_EQ(block(lines, secondpage), secondpage);
  EXPECT_TRUE(has(lines, secondprompt));
  EXPECT_NE(res.out.find("1\u2264n\u22644"), std::string::npos);
}

TEST_F(Usage, HelpPrintsBothPagesWithoutWaiting) {
  // No key is sent here, so a --help that stopped at a prompt would not finish with code 0. The
  // code also tells help that was asked for from the usage screen, which ends with 1.
  e2e::ptyrun onterminal(args({"--help"}));
  EXPECT_EQ(onterminal.finish(), 0);
  EXPECT_EQ(block(e2e::screenlines(onterminal.text()), secondpage), secondpage);

  auto res = e2e::runpiped(args({"--help"}));
  EXPECT_EQ(res.code, 0);
  EXPECT_EQ(res.out.find('\x1b'), std::string::npos);
  auto lines = e2e::screenlines(res.out);
  expectheading(lines);
  EXPECT_EQ(block(lines, firstpage), firstpage);
  EXPECT_EQ(block(lines, secondpage), secondpage);
  auto help = res.out.find("--sim");
  // Needed before the comparison below: npos is the largest value, so a missing "--sim" would pass
  // as coming after the return code line.
  EXPECT_NE(help, std::string::npos);
  EXPECT_GT(help, res.out.find("Return code = 0 if OK."));
}

TEST_F(Usage, Version) {
  // Run without args(), so --version has to work with no other option. The whole output is
  // compared, its line end included.
  auto res = e2e::runpiped({"--version"});
  EXPECT_EQ(res.code, 0);
  EXPECT_EQ(res.out, "veltro 4.1\n");
}

}  // namespace
