// imagedit's command line: options GNU style, exit codes 0, 1 and 3, a
// clear message for every bad input and no file touched; --print as a
// script sees it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>

#include "tmuxterm.h"

using namespace tty;
namespace fs = std::filesystem;

namespace {

// Runs the built imagedit as a child process with no terminal and judges it by exit code, standard
// output and standard error. run() turns short file names into paths in the scratch folder and
// gathers the three into a result. listing() takes the folder's contents before and after the bad
// calls, to show that none of them created or removed a file. The last test does not start the
// editor but reads the symbols of its binary.
struct result {
  // The exit code, or 128 plus the signal number if a signal ended the program.
  int code;
  std::string out, err;
};

// An argument that begins with @ becomes a path in the scratch folder: "@a.bin" is a.bin there,
// "@." the folder itself. An @ further inside an argument is left alone.
result run(const scratch& s, std::vector<std::string> args) {
  std::vector<std::string> all = {IMAGEDIT_BIN};
  for (auto& a : args) all.push_back(a.rfind("@", 0) == 0 ? s.file(a.substr(1)) : a);
  int st = 0;
  result r;
  r.out = runprogram(all, &st, &r.err);
  // A crash cannot pass for an expected code: SIGSEGV, 11, gives 139, while the tests expect 0, 1
  // or 3.
  r.code = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  return r;
}

std::vector<std::string> listing(const scratch& s) {
  std::vector<std::string> names;
  for (const auto& f : fs::directory_iterator(s.dir)) names.push_back(f.path().filename());
  // directory_iterator gives no fixed order, so two listings compare equal only when sorted.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

TEST(Cmdline, BadInputGetsAMessageAndTouchesNoFile) {
  scratch s;
  writefile(s.file("a.bin"), std::string(16, 'A'));
  writefile(s.file("big.bin"), std::string(65537, 'B'));
  writefile(s.file("bad.hex"), ":0100000055AB\n:00000001FF\n");
  const auto before = listing(s);
  // Code 1 goes with a wrong command line or a missing terminal, 3 with a file that cannot be
  // used. The sizes 0 and 65537 lie just outside the accepted range, and "/E" counts as a second
  // file name, not as an option.
  const struct {
    std::vector<std::string> args;
    int code;
    const char* says;
  } cases[] = {
      {{}, 1, "chybí jméno souboru"},
      {{"@a.bin", "@b.bin"}, 1, "jen jeden soubor"},
      {{"--codepage=cp1250", "@a.bin"}, 1, "neznámá kódová stránka 'cp1250'"},
      {{"--format=elf", "@a.bin"}, 1, "neznámý formát 'elf'"},
      {{"--size=0", "@n.bin"}, 1, "neplatná velikost '0'"},
      {{"--size=65537", "@n.bin"}, 1, "neplatná velikost '65537'"},
      {{"--size=12x", "@n.bin"}, 1, "neplatná velikost '12x'"},
      {{"--size=-1", "@n.bin"}, 1, "neplatná velikost '-1'"},
      {{"--chip=27C1024", "@n.bin"}, 1, "neznámý čip '27C1024'; známé čipy: AT89C1051,"},
      {{"--size=2048", "--chip=27C64", "@n.bin"}, 1, "--size a --chip nelze zadat spolu"},
      {{"--bogus", "@a.bin"}, 1, "neznámá volba '--bogus'"},
      {{"/E", "@a.bin"}, 1, "jen jeden soubor"},
      {{"@a.bin", "--compare"}, 1, "volba '--compare' potřebuje hodnotu"},
      {{"@n.bin"}, 3, "neexistuje; nový vytvoří --size=N nebo --chip=ČIP"},
      {{"@big.bin"}, 3, "je větší než 64 KiB"},
      {{"@bad.hex"}, 3, "Chybný soubor"},
      {{"--format=ihex", "@a.bin"}, 3, "Chybný soubor"},
      {{"--compare=@none.bin", "@a.bin"}, 3, "neexistuje"},
      {{"@."}, 3, "je adresář"},
      {{"@a.bin"}, 1, "musí být terminál"},   // no terminal on standard input
  };
  for (const auto& c : cases) {
    // Puts the arguments into the failure report, to tell which row of the table failed.
    std::string trace;
    for (const auto& a : c.args) trace += a + " ";
    SCOPED_TRACE(trace);
    std::vector<std::string> args = c.args;
    // run() replaces only a leading @, so the one after "--compare=" is handled here; 11 is the
    // length of "--compare=@".
    for (auto& a : args)
      if (a.rfind("--compare=@", 0) == 0) a = "--compare=" + s.file(a.substr(11));
    const result r = run(s, args);
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    // Errors go to standard error alone, so a script that reads the output gets nothing.
    EXPECT_EQ(r.out, "");
  }
  // n.bin, named in many of the cases, must not have come into being.
  EXPECT_EQ(listing(s), before);
  EXPECT_EQ(readfile(s.file("a.bin")), std::string(16, 'A'));
}

TEST(Cmdline, HelpVersionAndPrint) {
  scratch s;
  result r = run(s, {"--version"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "imagedit 1.0\n");
  r = run(s, {"--help"});
  EXPECT_EQ(r.code, 0);
  for (const char* opt : {"--codepage=", "--format=", "--read-only", "--compare=", "--size=", "--chip=",
                          "--print", "--help", "--version"})
    EXPECT_NE(r.out.find(opt), std::string::npos) << opt;

  // the Czech pangram in Kamenický and the same bytes in the other pages
  writefile(s.file("p.bin"), "\x50\xa9\xa1\x6c\x69\xa8\x20\x91\x6c\x75\x9f\x6f\x75\x87\x6b\x98\x01");
  r = run(s, {"--print", "@p.bin"});
  EXPECT_EQ(r.code, 0) << r.err;
  // 17 bytes: a full row of 16 and one more. The hex part of a row is 48 columns wide, so "01" is
  // followed by 46 spaces to keep the character column in line.
  EXPECT_EQ(r.out,
            "0000: 50 A9 A1 6C 69 A8 20 91  6C 75 9F 6F 75 87 6B 98  │Příliš žluťoučký│\n"
            "0010: 01" + std::string(46, ' ') + "  │.               │\n");
  r = run(s, {"--print", "--codepage=rom", "@p.bin"});
  EXPECT_NE(r.out.find("│P⌐íli¿ æluƒouçkÿ│"), std::string::npos) << r.out;
  // The seventeenth byte, 01h, has a glyph in this page; above, in Kamenický, it was a dot.
  EXPECT_NE(r.out.find("│☺               │"), std::string::npos) << r.out;
  r = run(s, {"--print", "--codepage=latin2", "@p.bin"});
  EXPECT_NE(r.out.find("│PęíliĘ Ĺlučouçkś│"), std::string::npos) << r.out;

  // a new image as --print shows it: all FFh, nothing written
  r = run(s, {"--print", "--chip=AT89C1051", "@new.bin"});
  EXPECT_EQ(r.code, 0);
  // 64 rows of 16 bytes are the 1024 bytes of this chip.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 64);
  EXPECT_FALSE(fs::exists(s.file("new.bin")));
  // The size may be given in hex: 0x20 is 32 bytes, two rows.
  r = run(s, {"--print", "--size=0x20", "@new.bin"});
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 2);
}

// The editor is the core, ncursesw and the files: none of the programmers'
// main line, board layer or device procedures, no simulator, no console.
TEST(Cmdline, LinksNeitherTheProgrammersNorTheSimulator) {
  int st = 0;
  // -C turns the C++ symbols back into readable names, the form the searches below use.
  const std::string symbols = runprogram({"/usr/bin/nm", "-C", IMAGEDIT_BIN}, &st);
  ASSERT_EQ(st, 0);
  // These two names must be found first. With a stripped binary the list would be empty, and the
  // searches for foreign names would pass without proving anything.
  ASSERT_NE(symbols.find("ed::render("), std::string::npos);
  ASSERT_NE(symbols.find("pc::binfile::close()"), std::string::npos);
  // The leading space ties a match to the beginning of a name, so a longer name that merely ends
  // the same does not count.
  for (const char* foreign : {" programentry(", " portout(", " chainsend(", " sim::", "pc::breakinit("})
    EXPECT_EQ(symbols.find(foreign), std::string::npos) << foreign;
}
