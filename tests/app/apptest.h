// Test fixture for the programmer's own code in process: settings, row and
// buffers back to their start values, standard input at its end (so a
// forgotten key reads as ESC instead of hanging), standard output captured
// in a file (shown on stderr when the test fails), and the simulated PC on virtual time so that delays cost
// nothing and the tones are counted.
#pragma once
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <array>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>

#include "app/settings.h"
#include "board/timing.h"
#include "catalog/catalog.h"
#include "image/image.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/progexit.h"
#include "sim/machine.h"
#include "tests/resetstate.h"
#include "tests/testkit.h"

namespace apptest {

class apptest : public ::testing::Test {
 public:
  std::unique_ptr<testkit::tempfolder> folder;
  std::string dir;

  void SetUp() override {
    folder = std::make_unique<testkit::tempfolder>("veltro-app");
    dir = folder->path.string();
    marked = 0;
    resetstate();
    std::fflush(stdout);
    savedin = ::dup(0);
    savedout = ::dup(1);
    int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, 0);
    ::close(null);
    int out = ::open(path("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(out, 1);
    ::close(out);
    pc::coninit();
    pc::kbdinit();
    startsim();
    ASSERT_TRUE(reserveworkarea());
    fillbuffers();
  }

  void TearDown() override {
    releaseworkarea();
    pc::detachsim();
    sim::stop();
    pc::conflush();
    ::dup2(savedout, 1);
    ::dup2(savedin, 0);
    ::close(savedout);
    ::close(savedin);
    pc::kbdinit();
    // The failure messages went to the captured output too.
    if (HasFailure()) std::fputs(contents(path("stdout")).c_str(), stderr);
    folder.reset();
  }

  // A fresh simulated PC on virtual time, its report in the test's folder.
  void startsim(std::array<sim::portkind, 4> ports = {sim::portkind::board, sim::portkind::none,
                                                      sim::portkind::board, sim::portkind::none}) {
    sim::config cfg;
    cfg.virtualtime = true;
    cfg.ports = ports;
    cfg.reportfile = path("report");
    std::string err;
    ASSERT_TRUE(sim::start(cfg, err)) << err;
    pc::attachsim();
  }

  std::string path(const char* name) const { return dir + "/" + name; }

  // Keys for the next reads, in the order they are to be read.
  static void keys(std::initializer_list<int> ks) {
    for (auto k = std::rbegin(ks); k != std::rend(ks); ++k) pc::ungetch(*k);
  }

  // The program end's code, or -1 when fn returned.
  template <class F>
  static int endcode(F fn) {
    return testkit::endcode(fn);
  }

  // Everything written to standard output since the last mark.
  std::string output() {
    pc::conflush();
    return contents(path("stdout")).substr(marked);
  }

  // Starts the next output().
  void mark() {
    pc::conflush();
    marked = contents(path("stdout")).size();
  }

  // Tones sounded since the test began; ends the simulated machine.
  unsigned tones() {
    pc::detachsim();
    sim::stop();
    std::string r = contents(path("report"));
    size_t at = r.find("tones=");
    return at == std::string::npos ? ~0u : static_cast<unsigned>(std::atoi(r.c_str() + at + 6));
  }

  static std::string contents(const std::string& name) { return testkit::readfile(name); }

  static void write(const std::string& name, const std::string& bytes) {
    testkit::writefile(name, bytes);
  }

 private:
  size_t marked = 0;
  int savedin = -1;
  int savedout = -1;
};

// objcopy's Intel HEX or S-records (bfd ihex or srec) for bytes at base,
// written to name in the test's folder.
inline std::string objcopied(apptest& t, const char* name, const char* bfd,
                             const std::string& bytes, unsigned base, const char* more = "") {
  std::string raw = t.path("objcopy.bin"), out = t.path(name);
  apptest::write(raw, bytes);
  std::string cmd = std::string("objcopy -I binary -O ") + bfd +
                    " --change-addresses=" + std::to_string(base) + " " + more + " " + raw +
                    " " + out;
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  return out;
}

}  // namespace apptest
