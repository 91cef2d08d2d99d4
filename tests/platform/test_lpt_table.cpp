// The real PC's LPT table built from a device tree: a temporary root with
// dev/parportN and proc/sys/dev/parport/parportN/base-addr. Without a real
// parallel port nothing can be claimed, so these cases are the ones where
// a port exists but cannot be used, and the base-address files.
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/lpttable.h"
#include "tests/testkit.h"

namespace {

namespace fs = std::filesystem;

class faketree : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(root / "dev"); }

  void write(const fs::path& rel, const std::string& text) {
    fs::create_directories((root / rel).parent_path());
    std::ofstream(root / rel) << text;
  }
  void procport(int n, const std::string& base) {
    const fs::path dir = fs::path("proc/sys/dev/parport") / ("parport" + std::to_string(n));
    fs::create_directories(root / dir);
    if (!base.empty()) write(dir / "base-addr", base);
  }
  testkit::tempfolder folder{"lpttree"};
  fs::path root = folder.path;
};

// The table as the program finds it: every port opened and then claimed,
// with the problems named.
struct scanned {
  std::array<pc::lptport, 4> ports;
  std::vector<std::string> messages;
};

scanned scan(const std::string& root) {
  scanned s{pc::lpttable(root), {}};
  for (int n = 0; n < 4; ++n) {
    pc::lptport& p = s.ports[n];
    if (p.problem.empty() && p.fd >= 0) pc::lptclaim(p, n);
    if (!p.problem.empty()) s.messages.push_back(p.problem);
  }
  return s;
}

int count(const std::vector<std::string>& messages, const std::string& part) {
  int n = 0;
  for (const auto& m : messages) n += m.find(part) != std::string::npos;
  return n;
}

TEST_F(faketree, NoPortsNoMessages) {
  const scanned scan = ::scan(root.string());
  EXPECT_TRUE(scan.messages.empty());
  for (const auto& p : scan.ports) {
    EXPECT_EQ(p.base, 0);
    EXPECT_EQ(p.fd, -1);
  }
}

TEST_F(faketree, UnusablePortsAreNamedOnceAndLeftOutOfTheTable) {
  // LPT1: a regular file where the device should be: opens, but ppdev's
  // ioctls fail. LPT2: a directory in its place. LPT3: a device without a
  // base address. LPT4: the driver shows the port but no device file.
  write("dev/parport0", "");
  procport(0, "888\t1912\n");
  fs::create_directories(root / "dev/parport1");
  procport(1, "632\t-1\n");
  write("dev/parport2", "");
  procport(2, "");
  procport(3, "956\t-1\n");

  const scanned scan = ::scan(root.string());
  ASSERT_EQ(scan.messages.size(), 4u);
  EXPECT_EQ(count(scan.messages, "LPT1 (/dev/parport0): "), 1);
  EXPECT_EQ(count(scan.messages, "not a ppdev parallel port"), 2);
  EXPECT_EQ(count(scan.messages, "LPT2 (/dev/parport1): "), 1);
  EXPECT_EQ(count(scan.messages, "LPT3 (/dev/parport2): no base address"), 1);
  EXPECT_EQ(count(scan.messages, "LPT4 (/dev/parport3): no device file"), 1);
  EXPECT_EQ(count(scan.messages, "modprobe ppdev"), 1);
  for (const auto& p : scan.ports) {
    EXPECT_EQ(p.base, 0);
    EXPECT_EQ(p.fd, -1);
  }
}

TEST_F(faketree, TheMessageGivesTheReason) {
  write("dev/parport0", "");
  procport(0, "888\n");
  const scanned scan = ::scan(root.string());
  ASSERT_EQ(scan.messages.size(), 1u);
  EXPECT_EQ(scan.messages[0],
            "LPT1 (/dev/parport0): Inappropriate ioctl for device: "
            "this is not a ppdev parallel port device");
}

TEST_F(faketree, BaseAddressIsTheFirstDecimalNumber) {
  const std::vector<std::pair<std::string, uint16_t>> cases = {
      {"888\t1912\n", 0x378}, {"632\t-1\n", 0x278}, {"  956", 0x3BC},
      {"59392 59400\n", 0xE800}, {"", 0}, {"none\n", 0}, {"70000\n", 0}, {"-888\n", 0},
  };
  for (const auto& [text, base] : cases) {
    write("base-addr", text);
    EXPECT_EQ(pc::baseaddr((root / "base-addr").string()), base) << text;
  }
  EXPECT_EQ(pc::baseaddr((root / "missing").string()), 0);
}

// With raised rights --lpt may name only the ports the kernel lists and
// the three legacy bases: never the keyboard controller, the CMOS clock
// or a disk controller.
TEST_F(faketree, RaisedRightsTakeOnlyParallelPorts) {
  procport(0, "888\t1912\n");
  procport(1, "49152\t49160\n");  // a PCI card at C000h
  const struct {
    std::array<uint16_t, 4> bases;
    const char* refused;  // null: all allowed
  } cases[] = {
      {{0x378, 0xC000, 0, 0}, nullptr},
      {{0x3BC, 0x278, 0x378, 0xC000}, nullptr},
      {{0x378, 0x64, 0, 0}, "064h"},
      {{0x70, 0, 0, 0}, "070h"},
      {{0x378, 0x278, 0x1F0, 0}, "1F0h"},
      {{0xC004, 0, 0, 0}, "C004h"},
  };
  for (const auto& c : cases) {
    const std::string msg = pc::lptrefused(c.bases, root.string());
    if (!c.refused) {
      EXPECT_EQ(msg, "") << c.bases[1];
      continue;
    }
    EXPECT_EQ(msg, std::string("--lpt: ") + c.refused +
                       " is not a parallel port: with raised rights only the ports the kernel"
                       " lists (/proc/sys/dev/parport/*/base-addr) and 378h, 278h, 3BCh may be"
                       " used");
  }
  // No parport driver: the legacy bases only.
  fs::remove_all(root / "proc");
  EXPECT_EQ(pc::lptrefused({0x278, 0, 0, 0}, root.string()), "");
  EXPECT_NE(pc::lptrefused({0xC000, 0, 0, 0}, root.string()), "");
}

#if defined(__x86_64__)
// A kernel without ioperm (ENOSYS, here made by a seccomp filter in a
// child) is told apart from missing rights.
TEST(DirectIo, NoIopermInTheKernelHasItsOwnMessage) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_ioperm, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog prog{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &prog) != 0)
      ::_exit(2);
    const std::string problem = pc::lptdirect({0x378, 0, 0, 0})[0].problem;
    const bool ok = ::write(fds[1], problem.data(), problem.size()) ==
                    static_cast<ssize_t>(problem.size());
    ::_exit(ok ? 0 : 3);
  }
  ::close(fds[1]);
  std::string got;
  char buf[512];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(got, "LPT1 (378h): direct I/O refused: Function not implemented: this kernel has no"
                 " direct port access; use ppdev (--io=ppdev)");
}
#endif

}  // namespace
