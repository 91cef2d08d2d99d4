// The image file layer on its own, linked with the editor's file services
// and without the programmers' run, board or simulator: raw reads and
// their length, records placed in a buffer, and saves written anew whole.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "image/imagefile.h"
#include "tests/testkit.h"

namespace {

struct imagefiles : ::testing::Test {
  testkit::tempfolder dir{"veltro-imagefile"};
  std::string path(const char* name) const { return dir.file(name); }
  void put(const char* name, const std::string& bytes) const {
    testkit::writefile(path(name), bytes);
  }
  std::string get(const char* name) const { return testkit::readfile(path(name)); }
};

TEST_F(imagefiles, RawReadStopsAtTheCapacity) {
  put("a.bin", "\x01\x02\x03\x04\x05");
  uint8_t buf[8] = {};
  uint32_t got = 99;
  ASSERT_TRUE(imagefile::readraw(path("a.bin").c_str(), buf, 3, got));
  EXPECT_EQ(got, 3u);
  EXPECT_EQ(buf[2], 3);
  EXPECT_EQ(buf[3], 0);
  EXPECT_FALSE(imagefile::readraw(path("none.bin").c_str(), buf, 3, got));
  std::string text;
  EXPECT_FALSE(imagefile::readtext(path("none.hex").c_str(), text));
}

TEST_F(imagefiles, RawLengthGivesWayToWhatWasRead) {
  struct row {
    int64_t size;
    uint32_t got, capacity, length;
  };
  const row rows[] = {
      {5, 5, 10, 5},     // the directory and the read agree
      {-1, 7, 10, 7},    // no directory entry: a pipe
      {0, 4, 10, 4},     // a file in /proc says 0
      {20, 10, 10, 10},  // longer than the chip: cut to it
      {8, 6, 10, 6},     // the file shrank under the read
  };
  for (const row& r : rows)
    EXPECT_EQ(imagefile::rawlength(r.size, r.got, r.capacity), r.length) << r.size;
}

TEST_F(imagefiles, RecordsSavedAnewReadBackAndPlaced) {
  const std::vector<uint8_t> data{0x00, 0x11, 0xFF, 0x22};
  lf::fault why;
  ASSERT_EQ(imagefile::saverecords(path("a.hex").c_str(), lf::format::ihex, data.data(), 4,
                                   "AT89C2051", nullptr, why),
            imagefile::saved::ok);
  std::string text;
  ASSERT_TRUE(imagefile::readtext(path("a.hex").c_str(), text));
  EXPECT_EQ(text, get("a.hex"));
  lf::image records;
  ASSERT_TRUE(lf::readimage(lf::format::ihex, text, 8, records, why));
  uint8_t buf[8] = {};
  EXPECT_EQ(imagefile::placerecords(records, buf, 8), 4u);
  EXPECT_EQ(std::vector<uint8_t>(buf, buf + 8),
            (std::vector<uint8_t>{0x00, 0x11, 0xFF, 0x22, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(imagefile::placerecords(records, buf, 2), 2u);
}

TEST_F(imagefiles, RawSaveWritesAnewOrAppendsAndReportsFailures) {
  const uint8_t data[] = {'a', 'b'};
  put("a.bin", "old");
  EXPECT_EQ(imagefile::saveraw(path("a.bin").c_str(), pc::openmode::write, data, 2),
            imagefile::saved::ok);
  EXPECT_EQ(get("a.bin"), "ab");
  EXPECT_EQ(imagefile::saveraw(path("a.bin").c_str(), pc::openmode::append, data, 2),
            imagefile::saved::ok);
  EXPECT_EQ(get("a.bin"), "abab");
  EXPECT_EQ(imagefile::saveraw(path("no/such/dir.bin").c_str(), pc::openmode::write, data, 2),
            imagefile::saved::cantopen);
  EXPECT_EQ(imagefile::saveraw("/dev/full", pc::openmode::append, data, 2),
            imagefile::saved::writefault);
}

}  // namespace
