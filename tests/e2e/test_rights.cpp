// Raised rights are given up before any user file is opened: a program
// started with a file capability (cap_sys_rawio+ep, what direct I/O
// needs) by a user other than root holds none once it runs.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "harness.h"
#include "simcheck.h"

using namespace e2e;

namespace {

constexpr uid_t user = 65534;

// The CapPrm and CapEff lines of a running process.
std::string capabilities(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string caps;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("CapPrm:", 0) == 0 || line.rfind("CapEff:", 0) == 0) caps += line + "\n";
  return caps;
}

// A copy of program in dir with cap_sys_rawio+ep on it.
std::string withcapability(const tempdir& dir, const std::string& program) {
  const std::string copy = dir.file(std::filesystem::path(program).filename().string());
  std::filesystem::copy_file(program, copy, std::filesystem::copy_options::overwrite_existing);
  ::chmod(copy.c_str(), 0755);
  const std::string cmd = "setcap cap_sys_rawio+ep " + copy;
  return std::system(cmd.c_str()) == 0 ? copy : "";
}

const std::string nothing = "CapPrm:\t0000000000000000\nCapEff:\t0000000000000000\n";

class Rights : public simrun {};

TEST_F(Rights, FileCapabilityIsDroppedBeforeTheRun) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file capability";
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  options asuser;
  asuser.user = user;
  // The machine must grant the capability at all (setcap present, a file
  // system that keeps it, mounted without nosuid): a plain program shows it.
  const std::string grep = withcapability(dir, "/bin/grep");
  if (grep.empty()) GTEST_SKIP() << "setcap is missing or refused here";
  {
    ptyrun g(grep, {"^Cap[PE]", "/proc/self/status"}, asuser);
    g.finish();
    if (screenlines(g.text()) != std::vector<std::string>{"CapPrm:\t0000000000020000",
                                                         "CapEff:\t0000000000020000"})
      GTEST_SKIP() << "file capabilities are not granted here: " << g.text();
  }
  struct edition {
    const char* program;
    std::vector<std::string> dos;
  } const editions[] = {{VELTRO_BIN, {"/D2"}}, {VELTRO_EPROM_BIN, {"/D2"}}, {KANDIP_BIN, {}}};
  for (const edition& e : editions) {
    SCOPED_TRACE(e.program);
    const std::string copy = withcapability(dir, e.program);
    ASSERT_FALSE(copy.empty());
    std::vector<std::string> dos = {file("out.bin"), "/R"};
    dos.insert(dos.end(), e.dos.begin(), e.dos.end());
    ::remove(state().c_str());
    ::remove(meta().c_str());
    ptyrun p(copy, args("AT89C2051", dos), asuser);
    ASSERT_TRUE(p.waitfor("Insert IC")) << p.text();
    EXPECT_EQ(capabilities(p.pid()), nothing);
    p.send(" ");
    ASSERT_TRUE(p.waitfor("READY.")) << p.text();
    p.send(" ");
    EXPECT_EQ(p.finish(), 0) << p.text();
    struct stat st {};
    ASSERT_EQ(::stat(file("out.bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, user);
    ::remove(file("out.bin").c_str());
    expectclean();
  }
}

}  // namespace
