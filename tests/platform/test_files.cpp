// File services: the size of regular files only, and checked writes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files.h"

namespace {

class Files : public ::testing::Test {
 protected:
  std::string dir;
  void SetUp() override {
    char tmpl[] = "/tmp/veltro-files-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string path(const char* name) const { return dir + "/" + name; }
  static std::string contents(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
  }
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
  EXPECT_FALSE(f.open(dir.c_str(), pc::openmode::write));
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

TEST_F(Files, DestructorClosesAndKeepsTheBytes) {
  {
    pc::binfile f;
    ASSERT_TRUE(f.open(path("left.bin").c_str(), pc::openmode::write));
    EXPECT_TRUE(f.putbyte('L'));
  }
  EXPECT_EQ(contents(path("left.bin")), "L");
}

}  // namespace
