// The small edition's command line over one table: each switch, the
// number rule (16-bit, negative is the usage screen), the refusals, the
// file name of up to 79 characters, and the usage screen's text.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/console.h"
#include "smalltest.h"

namespace {

// Runs argument lists through the command line parser and checks that the program either ends with
// the usage code or returns with the right settings. A row holds the arguments, whether they must
// end on the usage screen, and a function that turns default settings into the expected ones. The
// table test parses into the global rs and compares it with that result; a second test catches the
// usage screen's bytes by pointing file descriptor 1 at a temporary file.
struct cmdcase {
  std::vector<std::string> args;
  bool usage;
  std::function<void(kandip::runsettings&)> expect;
};

const auto same = [](kandip::runsettings&) {};

// 79 characters and the closing zero just fill the 80 bytes given to snprintf below.
const std::string name79(79, 'n');
const std::string name80(80, 'n');

// /An stores n - 1 repeats, so /A10 gives 9, and /A1, which would give 0, is refused. Numbers are
// cut to 16 bits: 65537 becomes 1 and acts as a plain /E.
const std::vector<cmdcase> cases = {
    {{}, true, same},
    {{"/?"}, true, same},
    {{"/E", "/W", "/C", "/W1", "/W2", "/S", "/F", "/T", "/R"}, false,
     [](kandip::runsettings& w) {
       w.doerase = w.dowrite = w.docompare = w.dolock1 = w.dolock2 = 1;
       w.dosignature = w.forceall = w.hwtest = w.doread = 1;
     }},
    {{"-e", "-w0", "-c"}, false, [](kandip::runsettings& w) { w.doerase = w.dowrite = w.docompare = 1; }},
    {{"/W3"}, true, same},
    {{"/1"}, false, [](kandip::runsettings& w) { w.devicesize = 1024; }},
    {{"/A2"}, false, [](kandip::runsettings& w) { w.repeats = 1; }},
    {{"/A10"}, false, [](kandip::runsettings& w) { w.repeats = 9; }},
    {{"/A400"}, false, [](kandip::runsettings& w) { w.repeats = 399; }},
    {{"/A1"}, true, same},
    {{"/A"}, true, same},
    {{"/A-3"}, true, same},
    {{"/E-1"}, true, same},
    {{"/E40000"}, true, same},          // 40000 is negative in 16 bits
    {{"/E65537"}, false, [](kandip::runsettings& w) { w.doerase = 1; }},
    {{"/P2"}, false, [](kandip::runsettings& w) { w.portnumber = 2; }},
    {{"/P0"}, true, same},
    {{"/P5"}, true, same},
    {{"/X"}, true, same},
    {{"/D2"}, true, same},
    {{"prog.bin"}, false, [](kandip::runsettings& w) { std::snprintf(w.filename, 80, "prog.bin"); }},
    {{"/tmp/prog.bin", "/E"}, false,
     [](kandip::runsettings& w) {
       // The path starts like the switch /T, yet the whole word has to be taken as a file name.
       std::snprintf(w.filename, 80, "/tmp/prog.bin");
       w.doerase = 1;
     }},
    {{"a.bin", "b.bin"}, true, same},
    {{name79}, false, [](kandip::runsettings& w) { std::snprintf(w.filename, 80, "%s", name79.c_str()); }},
    {{name80}, true, same},
};

class smallcmdline : public ::testing::Test {
 protected:
  void SetUp() override { smalltest::resetstate(); }

  int parse(const std::vector<std::string>& args) {
    std::vector<std::string> store = {"KANDIP"};
    store.insert(store.end(), args.begin(), args.end());
    // The pointers are taken only once store is full, since a later insertion could move the
    // strings. The closing null is not counted in argc.
    std::vector<char*> argv;
    for (std::string& a : store) argv.push_back(a.data());
    argv.push_back(nullptr);
    smalltest::keyinput key("x");
    return smalltest::endcode(
        [&] { kandip::parsecommandline(static_cast<int>(store.size()), argv.data()); });
  }
};

// Names the fields that differ, so that a failure shows them at once. A field left out of the DIFF
// list is not compared.
std::string differences(const kandip::runsettings& a, const kandip::runsettings& b) {
  std::string d;
#define DIFF(f) \
  if (a.f != b.f) d += #f " ";
  DIFF(doerase) DIFF(dowrite) DIFF(dolock1) DIFF(dolock2) DIFF(doread) DIFF(docompare)
  DIFF(dosignature) DIFF(hwtest) DIFF(forceall) DIFF(repeats) DIFF(devicesize) DIFF(portnumber)
#undef DIFF
  if (std::string(a.filename) != b.filename) d += "filename ";
  return d;
}

TEST_F(smallcmdline, table) {
  for (const cmdcase& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += a.substr(0, 12) + " ";
    SCOPED_TRACE("KANDIP " + line);
    // SetUp runs once for the whole table, so without this a switch set by one row would show up
    // in the next.
    kandip::rs = {};
    const int code = parse(c.args);
    if (c.usage) {
      EXPECT_EQ(code, kandip::rcusage);
      continue;
    }
    ASSERT_EQ(code, -1);
    kandip::runsettings want;
    c.expect(want);
    EXPECT_EQ(differences(kandip::rs, want), "");
  }
}

// The usage text on standard output, code page 437 bytes as they are
// stored (the console shows them as UTF-8), then the key prompt.
TEST_F(smallcmdline, usagescreen) {
  // Text still buffered for the real output has to go out before descriptor 1 is swapped, or it
  // would land in the file.
  std::fflush(stdout);
  char path[] = "/tmp/kandip-usage-XXXXXX";
  const int fd = ::mkstemp(path);
  ASSERT_GE(fd, 0);
  const int saved = ::dup(1);
  ::dup2(fd, 1);
  const int code = parse({"/Q"});
  // Output is flushed while descriptor 1 is still the file. The checks on the text wait until it
  // is restored, so their messages reach the real output.
  pc::conflush();
  std::fflush(stdout);
  ::dup2(saved, 1);
  ::close(saved);
  std::string out(65536, '\0');
  out.resize(static_cast<size_t>(::pread(fd, out.data(), out.size(), 0)));
  ::close(fd);
  ::unlink(path);
  EXPECT_EQ(code, kandip::rcusage);
  EXPECT_EQ(out.rfind("\nKandip Programmer V 1.5 \n", 0), 0u) << out;
  EXPECT_NE(out.find("Oct 31 1995   18:58:19\n\aCommand line:\n"
                     "KANDIP [filename] [/E] [/W] [/R] [/C] [/W1] [/W2] [/S]\n"
                     "                  [/Pn] [/1] [/An] [/F] [/T]\n/E....Erase\n"),
            std::string::npos);
  EXPECT_NE(out.find("/An...repeAt if compare error 1"), std::string::npos);
  EXPECT_NE(out.find("/T....Test HW\n" + std::string(59, ' ') + "Press any key...\n"),
            std::string::npos);
}

}  // namespace
