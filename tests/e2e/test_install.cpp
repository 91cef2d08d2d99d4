// The programs as a user installs them: each manual page renders without a
// warning and describes every switch and option its program lists; cmake
// --install and the Debian package put programs, pages, shell completions
// and documents in place, none set-user-ID; each of the package's programs
// runs from a scratch root.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "programs.h"
#include "simcheck.h"

using namespace e2e;
namespace fs = std::filesystem;

namespace {

// name as a word of its own in text: "--sim" is not found in "--sim-chip".
bool mentions(const std::string& text, const std::string& name) {
  auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; };
  for (auto at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
    bool before = at == 0 || !word(text[at - 1]) || name[0] == '-';
    bool after = at + name.size() == text.size() || !word(text[at + name.size()]);
    if (before && after) return true;
  }
  return false;
}

// The tags of the page's definition paragraphs as plain text renders them:
// a line at the section indent with its text indented further below.
std::string tags(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::string found;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i)
    if (lines[i].rfind("       ", 0) == 0 && lines[i].size() > 7 && lines[i][7] != ' ' &&
        lines[i + 1].rfind("           ", 0) == 0 && lines[i + 1].size() > 11 &&
        lines[i + 1][11] != ' ')
      found += lines[i] + "\n";
  return found;
}

TEST(Install, ManualPagesRenderCleanAndDescribeEverySwitch) {
  ASSERT_FALSE(programs().empty());
  for (const auto& prog : programs()) {
    SCOPED_TRACE(prog);
    const std::string page = std::string(VELTRO_BUILD_DIR) + "/man/" + prog + ".1";
    ASSERT_TRUE(exists(page));
    // groff reads a page as Latin-1: UTF-8 would come out garbled.
    std::string source = readfile(page);
    for (std::size_t i = 0; i < source.size(); ++i)
      ASSERT_LT(uint8_t(source[i]), 0x80) << "not ASCII at byte " << i << " of " << page;
    piperesult check = runpiped(GROFF, {"-man", "-Tutf8", "-ww", "-z", page});
    EXPECT_EQ(check.code, 0);
    EXPECT_EQ(check.err, "") << "groff warns about " << page;

    // Plain text, one long line per paragraph, no hyphenation.
    piperesult text =
        runpiped(GROFF, {"-man", "-Tascii", "-rLL=1000n", "-rHY=0", "-P-cbou", page});
    ASSERT_EQ(text.code, 0) << text.err;
    for (const char* section :
         {"NAME", "SYNOPSIS", "DESCRIPTION", "EXIT STATUS", "FILES", "EXAMPLES", "SEE ALSO"})
      EXPECT_NE(text.out.find(std::string("\n") + section + "\n"), std::string::npos)
          << "no section " << section << "\n" << text.out;

    piperesult help = runpiped(built(prog), {"--help"});
    ASSERT_EQ(help.code, 0) << help.err;
    std::set<std::string> names = listed(help.out);
    const std::string described = tags(text.out);
    // The programmers' switches; the editor has long options only.
    const std::vector<const char*> sure =
        prog == "imagedit"
            ? std::vector<const char*>{"--help", "--version", "--print", "--codepage", "--chip"}
            : std::vector<const char*>{"/E", "/W", "/R", "/C", "--help", "--version", "--sim"};
    for (const char* name : sure)
      EXPECT_EQ(names.count(name), 1u) << name << " not found in --help:\n" << help.out;
    for (const auto& name : names)
      EXPECT_TRUE(mentions(described, name))
          << "man/" << prog << ".1.scd does not describe " << name << " (from " << prog
          << " --help)";
  }
}

bool setid(const fs::path& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && (st.st_mode & (S_ISUID | S_ISGID));
}

TEST(Install, CmakeInstallAndThePackageRunFromAScratchRoot) {
  tempdir dir;
  const fs::path inst = dir.file("inst");
  piperesult install = runpiped(CMAKE, {"--install", VELTRO_BUILD_DIR, "--prefix", inst});
  ASSERT_EQ(install.code, 0) << install.out << install.err;
  for (const auto& prog : programs()) {
    SCOPED_TRACE(prog);
    EXPECT_TRUE(exists(inst / "bin" / prog));
    EXPECT_FALSE(setid(inst / "bin" / prog));
    EXPECT_TRUE(exists(inst / "share/man/man1" / (prog + ".1.gz")));
  }
  for (const char* doc : {"README.md", "LICENSE"})
    EXPECT_TRUE(exists(inst / "share/doc/veltro" / doc)) << doc;

  piperesult pack = runpiped(
      CPACK, {"--config", std::string(VELTRO_BUILD_DIR) + "/CPackConfig.cmake", "-B",
              dir.file("pkg")});
  ASSERT_EQ(pack.code, 0) << pack.out << pack.err;
  std::string deb;
  for (const auto& f : fs::directory_iterator(dir.file("pkg")))
    if (f.path().extension() == ".deb") deb = f.path();
  ASSERT_NE(deb, "") << pack.out;
  EXPECT_EQ(fs::path(deb).filename().string().rfind("veltro_4.1-", 0), 0u) << deb;

  // The dependencies come from the programs' own libraries.
  piperesult fields = runpiped(DPKG_DEB, {"-f", deb, "Package", "Depends"});
  ASSERT_EQ(fields.code, 0) << fields.err;
  EXPECT_NE(fields.out.find("Package: veltro\n"), std::string::npos) << fields.out;
  for (const char* lib : {"libc6", "libstdc++6", "libsrecord0", "libncursesw6"})
    EXPECT_TRUE(mentions(fields.out, lib)) << lib << " missing:\n" << fields.out;

  piperesult contents = runpiped(DPKG_DEB, {"-c", deb});
  ASSERT_EQ(contents.code, 0) << contents.err;
  for (const auto& prog : programs()) {
    SCOPED_TRACE(prog);
    EXPECT_NE(contents.out.find("-rwxr-xr-x root/root"), std::string::npos);
    EXPECT_TRUE(mentions(contents.out, "./usr/bin/" + prog)) << contents.out;
    EXPECT_TRUE(mentions(contents.out, "./usr/share/man/man1/" + prog + ".1.gz"))
        << contents.out;
    EXPECT_TRUE(mentions(contents.out, "./usr/share/bash-completion/completions/" + prog))
        << contents.out;
  }
  for (const char* doc : {"README.md", "LICENSE", "copyright", "changelog.Debian.gz"})
    EXPECT_TRUE(mentions(contents.out, std::string("./usr/share/doc/veltro/") + doc)) << doc;

  const fs::path root = dir.file("root");
  piperesult unpack = runpiped(DPKG, {"-x", deb, root});
  ASSERT_EQ(unpack.code, 0) << unpack.err;
  for (const auto& prog : programs()) {
    SCOPED_TRACE(prog);
    EXPECT_FALSE(setid(root / "usr/bin" / prog));
    piperesult version = runpiped(root / "usr/bin" / prog, {"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out.rfind(prog + " ", 0), 0u) << version.out;
  }
  EXPECT_EQ(runpiped(root / "usr/bin/veltro", {"--version"}).out, "veltro 4.1\n");

  // Whole runs of the unpacked programs on the simulator, at least one
  // each: the test pattern where the program can generate it (on an EPROM
  // too, from the UV lamp), a file for kandip.
  struct {
    const char* prog;
    const char* chip;
    std::size_t size;
    std::vector<std::string> dos;
    bool generated;
  } runs[] = {
      {"veltro", "AT89C2051", 2048, {"/E", "/W", "/C", "/G1", "/Q"}, true},
      {"veltro-eprom", "AT89C2051", 2048, {"/E", "/W", "/C", "/G1", "/Q"}, true},
      {"veltro-eprom", "27C64", 8192, {"/D64", "/E", "/W", "/C", "/G1", "/Q", "--sim-erased"}, true},
      {"kandip", "AT89C2051", 2048, {"p.bin", "/E", "/W", "/C"}, false},
  };
  const std::string image = pattern(300, 3);
  writefile(dir.file("p.bin"), image);
  std::set<std::string> ran;
  for (const auto& row : runs) {
    SCOPED_TRACE(std::string(row.prog) + " " + row.chip);
    ran.insert(row.prog);
    ::remove(dir.file("chip.bin").c_str());
    ::remove(dir.file("chip.bin.meta").c_str());
    std::vector<std::string> run = simoptions(dir);
    run.insert(run.end(), {std::string("--sim-chip=") + row.chip,
                           "--sim-report=" + dir.file("report.txt")});
    for (const auto& d : row.dos) run.push_back(d == "p.bin" ? dir.file("p.bin") : d);
    piperesult r = runpiped(root / "usr/bin" / row.prog, run, std::string("  "));
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("READY"), std::string::npos) << r.out;
    std::string chip = readfile(dir.file("chip.bin"));
    ASSERT_EQ(chip.size(), row.size);
    if (row.generated) {
      for (std::size_t a = 0; a < chip.size(); ++a) ASSERT_EQ(uint8_t(chip[a]), a % 255) << a;
    } else {
      EXPECT_EQ(chip, image + std::string(row.size - image.size(), '\xFF'));
    }
    simreport rep = readreport(dir.file("report.txt"));
    EXPECT_EQ(rep.num("errors"), 0) << rep.text;
    EXPECT_EQ(rep.get("ucc"), "0") << rep.text;
  }
  // The editor from the package: the table of an image, no terminal.
  writefile(dir.file("k.bin"), std::string("\x50\xa9\xa1\x6c\x69\xa8\x01", 7));
  piperesult table = runpiped(root / "usr/bin/imagedit", {"--print", dir.file("k.bin")});
  EXPECT_EQ(table.code, 0) << table.err;
  EXPECT_EQ(table.out, "0000: 50 A9 A1 6C 69 A8 01" + std::string(30, ' ') + "│Příliš.         │\n");
  ran.insert("imagedit");
  for (const auto& prog : programs())
    EXPECT_EQ(ran.count(prog), 1u) << "no run for " << prog;
}

}  // namespace
