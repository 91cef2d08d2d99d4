// File services: the size of regular files only, checked writes, and an
// old file that a failed or unfinished write leaves as it was.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files.h"
#include "tests/testkit.h"

namespace {

// A file-size limit for the length of a scope: writes past it fail with
// EFBIG (the signal it would send is ignored meanwhile).
class filelimit {
 public:
  explicit filelimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    oldsig_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit r = saved_;
    r.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &r);
  }
  ~filelimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, oldsig_);
  }
  filelimit(const filelimit&) = delete;
  filelimit& operator=(const filelimit&) = delete;

 private:
  rlimit saved_{};
  void (*oldsig_)(int) = nullptr;
};

class Files : public ::testing::Test {
 protected:
  testkit::tempfolder folder{"veltro-files"};
  std::string dir = folder.path.string();
  std::string path(const char* name) const { return dir + "/" + name; }
  std::size_t entries() const {
    std::size_t n = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir)) ++n;
    return n;
  }
  static std::string contents(const std::string& name) { return testkit::readfile(name); }
};

TEST_F(Files, SizeOfRegularFilesOnly) {
  std::ofstream(path("seven.bin"), std::ios::binary) << "1234567";
  std::ofstream(path("empty.bin"), std::ios::binary);
  ASSERT_EQ(::mkdir(path("sub").c_str(), 0700), 0);
  ASSERT_EQ(::symlink(path("seven.bin").c_str(), path("link.bin").c_str()), 0);
  EXPECT_EQ(pc::filesize(path("seven.bin").c_str()), 7);
  EXPECT_EQ(pc::filesize(path("empty.bin").c_str()), 0);
  EXPECT_EQ(pc::filesize(path("link.bin").c_str()), 7);
  EXPECT_EQ(pc::filesize(path("sub").c_str()), -1);
  EXPECT_EQ(pc::filesize(path("missing.bin").c_str()), -1);
  EXPECT_EQ(pc::filesize("/dev/null"), -1);
}

TEST_F(Files, WriteAppendAndReadBack) {
  {
    pc::binfile f;
    ASSERT_TRUE(f.open(path("out.bin").c_str(), pc::openmode::write));
    for (int b : {0x00, 0xFF, 0x1A, 0x0D, 0x0A}) EXPECT_TRUE(f.putbyte(static_cast<uint8_t>(b)));
    EXPECT_TRUE(f.close());
    EXPECT_FALSE(f.isopen());
  }
  {
    pc::binfile f;
    ASSERT_TRUE(f.open(path("out.bin").c_str(), pc::openmode::append));
    EXPECT_TRUE(f.putbyte(0x42));
    EXPECT_TRUE(f.close());
  }
  EXPECT_EQ(contents(path("out.bin")), std::string("\x00\xFF\x1A\x0D\x0A\x42", 6));
  pc::binfile f;
  ASSERT_TRUE(f.open(path("out.bin").c_str(), pc::openmode::read));
  std::string got;
  for (int c; (c = f.getbyte()) != -1;) got += static_cast<char>(c);
  EXPECT_EQ(got, std::string("\x00\xFF\x1A\x0D\x0A\x42", 6));
  EXPECT_EQ(f.getbyte(), -1);
  EXPECT_TRUE(f.close());
  ASSERT_TRUE(f.open(path("out.bin").c_str(), pc::openmode::write));
  EXPECT_TRUE(f.close());
  EXPECT_EQ(pc::filesize(path("out.bin").c_str()), 0);
}

TEST_F(Files, OpenFailures) {
  pc::binfile f;
  EXPECT_FALSE(f.open(path("missing.bin").c_str(), pc::openmode::read));
  EXPECT_FALSE(f.isopen());
  EXPECT_EQ(f.getbyte(), -1);
  EXPECT_FALSE(f.putbyte(1));
  EXPECT_FALSE(f.open(path("no/such/dir.bin").c_str(), pc::openmode::write));
  // A folder and no name open nothing, in any mode; nothing is left behind.
  for (pc::openmode m : {pc::openmode::read, pc::openmode::write, pc::openmode::append}) {
    EXPECT_FALSE(f.open(dir.c_str(), m));
    EXPECT_FALSE(f.open("", m));
  }
  EXPECT_EQ(entries(), 0u);
}

TEST_F(Files, WriteErrorShownOnlyAtCloseIsReported) {
  pc::binfile f;
  ASSERT_TRUE(f.open("/dev/full", pc::openmode::write));
  EXPECT_TRUE(f.putbyte(0x55));
  EXPECT_FALSE(f.close());
  EXPECT_FALSE(f.isopen());
}

TEST_F(Files, WriteErrorDuringWritingIsReported) {
  pc::binfile f;
  ASSERT_TRUE(f.open("/dev/full", pc::openmode::write));
  bool allok = true;
  for (int i = 0; i < 100000; ++i) allok = f.putbyte(0x55) && allok;
  EXPECT_FALSE(allok);
  EXPECT_FALSE(f.close());
}

// Left without a close (an error or a break unwinds past it): a file
// written anew never takes the old one's place, an append is cut back.
TEST_F(Files, DestructorWithoutCloseLeavesTheOldFile) {
  const struct {
    const char* what;
    const char* old;  // null: no file before
    pc::openmode mode;
  } cases[] = {
      {"new file", nullptr, pc::openmode::write},
      {"overwrite", "OLD", pc::openmode::write},
      {"append", "OLD", pc::openmode::append},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = path("left.bin");
    ::unlink(name.c_str());
    if (c.old) std::ofstream(name, std::ios::binary) << c.old;
    {
      pc::binfile f;
      ASSERT_TRUE(f.open(name.c_str(), c.mode));
      for (int i = 0; i < 10000; ++i) EXPECT_TRUE(f.putbyte('L'));
    }
    EXPECT_EQ(contents(name), c.old ? c.old : "");
    EXPECT_EQ(::access(name.c_str(), F_OK) == 0, c.old != nullptr);
    EXPECT_EQ(entries(), c.old ? 1u : 0u) << "a new file left behind";
  }
}

// A write that fails on the way (here the file-size limit, as a full disk
// would): the old file keeps its bytes, its length, and no new file is
// left beside it.
TEST_F(Files, FailedWriteLeavesTheOldFileWhole) {
  const std::string old(3000, 'o');
  for (pc::openmode mode : {pc::openmode::write, pc::openmode::append}) {
    SCOPED_TRACE(mode == pc::openmode::write ? "overwrite" : "append");
    const std::string name = path("old.bin");
    std::ofstream(name, std::ios::binary) << old;
    ASSERT_EQ(::chmod(name.c_str(), 0640), 0);
    pc::binfile f;
    ASSERT_TRUE(f.open(name.c_str(), mode));
    bool allok = true;
    {
      filelimit limit(4096);
      for (int i = 0; i < 8192; ++i) allok = f.putbyte('n') && allok;
      allok = f.close() && allok;
    }
    EXPECT_FALSE(allok);
    EXPECT_EQ(contents(name), old);
    EXPECT_EQ(entries(), 1u);
    struct stat st {};
    ASSERT_EQ(::stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
  }
}

// A whole new file takes the old one's name and rights; written through
// a link, the link stays and the file it points at is the new one.
TEST_F(Files, NewFileTakesTheOldOnesPlaceAndRights) {
  const std::string real = path("real.bin");
  const std::string link = path("link.bin");
  std::ofstream(real, std::ios::binary) << "OLD";
  ASSERT_EQ(::chmod(real.c_str(), 0604), 0);
  ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
  pc::binfile f;
  ASSERT_TRUE(f.open(link.c_str(), pc::openmode::write));
  EXPECT_EQ(contents(real), "OLD") << "the old file is untouched until the close";
  EXPECT_TRUE(f.putbyte('N'));
  EXPECT_TRUE(f.close());
  EXPECT_EQ(contents(real), "N");
  struct stat st {};
  ASSERT_EQ(::lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(::stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0604u);
  EXPECT_EQ(entries(), 2u);
}

// A new name too long to take the new file's suffix is made in place,
// exclusively; a write that fails removes it again, a whole one stays.
TEST_F(Files, LongNewNameIsMadeInPlaceAndRemovedWhenNotWhole) {
  const std::string name = path(std::string(250, 'n').c_str());
  for (const bool whole : {false, true}) {
    SCOPED_TRACE(whole ? "whole" : "cut");
    pc::binfile f;
    ASSERT_TRUE(f.open(name.c_str(), pc::openmode::write));
    bool allok = true;
    {
      filelimit limit(whole ? 1 << 20 : 1000);
      for (int i = 0; i < 2000; ++i) allok = f.putbyte('n') && allok;
      allok = f.close() && allok;
    }
    EXPECT_EQ(allok, whole);
    EXPECT_EQ(entries(), whole ? 1u : 0u);
    if (whole) {
      EXPECT_EQ(contents(name), std::string(2000, 'n'));
    }
  }
}

TEST_F(Files, ExistenceWithoutOpening) {
  const std::string fifo = path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_TRUE(pc::fileexists(fifo.c_str()));  // would block if it opened it
  EXPECT_TRUE(pc::fileexists(dir.c_str()));
  EXPECT_TRUE(pc::isfolder(dir.c_str()));
  EXPECT_FALSE(pc::isfolder(fifo.c_str()));
  EXPECT_FALSE(pc::isfolder(path("missing").c_str()));
  EXPECT_FALSE(pc::fileexists(path("missing").c_str()));
}

}  // namespace
