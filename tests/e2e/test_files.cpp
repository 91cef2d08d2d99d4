// The files the three programs read and write: a read onto an existing
// file that cannot be written to the end (a file-size limit standing for a
// full disk) leaves the old file whole and nothing beside it; a FIFO as
// the output file; an image file whose directory size is 0 although it
// has bytes. Each time with the socket off at the end.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "harness.h"
#include "simcheck.h"

using namespace e2e;

namespace {

struct edition {
  const char* name;
  const char* program;
  std::vector<std::string> dswitch;
  const char* ready;
};

const char* const veltroready = "READY.   Remove IC and press SPACE (or change IC and press R) ...";

const edition editions[] = {
    {"veltro", VELTRO_BIN, {"/D2"}, veltroready},
    {"veltro-eprom", VELTRO_EPROM_BIN, {"/D2"}, veltroready},
    {"kandip", KANDIP_BIN, {}, "READY.   Remove IC and press space ..."},
};

class OutputFiles : public simrun {
 protected:
  std::vector<std::string> dos(const edition& e, std::vector<std::string> a) const {
    a.insert(a.end(), e.dswitch.begin(), e.dswitch.end());
    return a;
  }
  std::set<std::string> names() const {
    std::set<std::string> n;
    for (const auto& f : std::filesystem::directory_iterator(dir.path()))
      n.insert(f.path().filename().string());
    return n;
  }
};

// O or A onto an old file, and the new bytes stop at the limit: "File
// writing error", code 3, and the old file as it was, at its old length.
TEST_F(OutputFiles, FailedReadToAnExistingFileKeepsTheOldFile) {
  const std::string chip = pattern(2048, 9);
  const std::string old = pattern(300, 4);
  options limited;
  limited.filelimit = 1000;
  for (const edition& e : editions) {
    for (const char* key : {"o", "a"}) {
      SCOPED_TRACE(std::string(e.name) + " " + key);
      writefile(state(), chip);
      writefile(file("out.bin"), old);
      ::remove(reportfile().c_str());
      ptyrun p(e.program, args("AT89C2051", dos(e, {file("out.bin"), "/R"})), limited);
      ASSERT_TRUE(p.waitfor("Insert IC")) << p.text();
      const std::set<std::string> before = names();
      p.send(" ");
      ASSERT_TRUE(p.waitfor("already exists. (O)verwrite (A)ppend (T)erminate ? ")) << p.text();
      p.send(key);
      ASSERT_TRUE(p.waitfor("File writing error")) << p.text();
      ASSERT_TRUE(p.waitfor("Remove IC and press space ...")) << p.text();
      p.send(" ");
      EXPECT_EQ(p.finish(), 3) << p.text();
      EXPECT_EQ(readfile(file("out.bin")), old);
      std::set<std::string> after = names();
      after.erase("report.txt");
      EXPECT_EQ(after, before) << "a file left behind";
      EXPECT_EQ(readfile(state()), chip);
      expectclean();
    }
  }
}

// A FIFO is there, so the question comes; the answer O sends the bytes
// down it to whoever reads.
TEST_F(OutputFiles, FifoAsTheOutputFile) {
  const std::string chip = pattern(2048, 3);
  const std::string fifo = file("out.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const edition& e : editions) {
    SCOPED_TRACE(e.name);
    writefile(state(), chip);
    // A reader but no writer: a look at the file that opened it for
    // reading would wait for a writer for ever. The bytes stay in the
    // FIFO for the reader after the program is gone.
    const int r = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(r, 0);
    ptyrun p(e.program, args("AT89C2051", dos(e, {fifo, "/R"})));
    ASSERT_TRUE(p.waitfor("Insert IC")) << p.text();
    p.send(" ");
    ASSERT_TRUE(p.waitfor("already exists. (O)verwrite (A)ppend (T)erminate ? ")) << p.text();
    p.send("o");
    ASSERT_TRUE(p.waitfor(e.ready)) << p.text();
    p.send(" ");
    EXPECT_EQ(p.finish(), 0) << p.text();
    std::string got;
    char buf[4096];
    for (ssize_t n; (n = ::read(r, buf, sizeof buf)) > 0;) got.append(buf, static_cast<size_t>(n));
    ::close(r);
    EXPECT_EQ(got, chip);
    expectclean();
  }
}

// /proc/version: its directory size is 0, its bytes are there. All of
// them are written and compared, not none.
TEST_F(OutputFiles, ImageWhoseDirectorySizeIsZero) {
  const std::string text = readfile("/proc/version");
  ASSERT_GT(text.size(), 16u);
  ASSERT_LT(text.size(), 2048u);
  struct stat st {};
  ASSERT_EQ(::stat("/proc/version", &st), 0);
  ASSERT_EQ(st.st_size, 0);
  char lastaddress[32];
  std::snprintf(lastaddress, sizeof lastaddress, "Address: %04zXh", text.size() - 1);
  for (const edition& e : editions) {
    SCOPED_TRACE(e.name);
    ::remove(state().c_str());
    ::remove(meta().c_str());
    ptyrun p(e.program, args("AT89C2051", dos(e, {"/proc/version", "/E", "/W", "/C"})));
    ASSERT_TRUE(p.waitfor("Insert IC")) << p.text();
    p.send(" ");
    ASSERT_TRUE(p.waitfor(e.ready)) << p.text();
    p.send(" ");
    EXPECT_EQ(p.finish(), 0) << p.text();
    EXPECT_EQ(readfile(state()), text + std::string(2048 - text.size(), '\xFF'));
    EXPECT_NE(p.text().find(lastaddress), std::string::npos) << p.text();
    EXPECT_EQ(p.text().find("Compare error"), std::string::npos) << p.text();
    expectclean();
  }
}

}  // namespace

namespace {

// An endless source named as a record file (/dev/zero with --format=ihex)
// is read up to its limit and refused, as a bad file is: "File reading
// error", code 3, the reason on standard error, the chip untouched, instead
// of the memory filling up for ever.
TEST_F(OutputFiles, EndlessRecordFileIsRefused) {
  for (const edition& e : editions) {
    SCOPED_TRACE(e.name);
    const std::string chip = pattern(2048);
    writefile(state(), chip);
    ::remove(meta().c_str());
    ptyrun p(e.program,
             args("AT89C2051", dos(e, {"/dev/zero", "/E", "/W", "/C"}), {"--format=ihex"}));
    ASSERT_TRUE(p.waitfor("Insert IC")) << p.text();
    p.send(" ");
    ASSERT_TRUE(p.waitfor("File reading error")) << p.text();
    ASSERT_TRUE(p.waitfor("Remove IC and press")) << p.text();
    p.send(" ");
    EXPECT_EQ(p.finish(), 3) << p.text();
    EXPECT_NE(p.text().find("/dev/zero: longer than 64 MB, too long for a record file"),
              std::string::npos)
        << p.text();
    EXPECT_EQ(p.text().find("Erasing"), std::string::npos) << p.text();
    EXPECT_EQ(readfile(state()), chip);
    expectclean();
  }
}

}  // namespace
