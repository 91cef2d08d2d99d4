// The real PC's LPT table built from a device tree: a temporary root with
// dev/parportN and proc/sys/dev/parport/parportN/base-addr. Without a real
// parallel port nothing can be claimed, so these cases are the ones where
// a port exists but cannot be used, and the base-address files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/lpttable.h"

namespace {

namespace fs = std::filesystem;

class faketree : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string t = (fs::temp_directory_path() / "lpttreeXXXXXX").string();
    ASSERT_NE(mkdtemp(t.data()), nullptr);
    root = t;
    fs::create_directories(root / "dev");
  }
  void TearDown() override { fs::remove_all(root); }

  void write(const fs::path& rel, const std::string& text) {
    fs::create_directories((root / rel).parent_path());
    std::ofstream(root / rel) << text;
  }
  void procport(int n, const std::string& base) {
    const fs::path dir = fs::path("proc/sys/dev/parport") / ("parport" + std::to_string(n));
    fs::create_directories(root / dir);
    if (!base.empty()) write(dir / "base-addr", base);
  }
  fs::path root;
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

}  // namespace
