// Loading the image (files of every length and kind, generated images,
// the checksum byte) and opening the output file with its question.
#include <signal.h>
#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "apptest.h"

namespace {

using apptest::apptest;

constexpr const char* removeprompt = "Remove IC and press space ...\r\n";

// Bytes that differ at every address: a wrong offset shows.
std::string pattern(size_t n, int seed = 7) {
  // Because 31 is odd, the values run through all 256 bytes before they repeat: seed 7 gives 7,
  // 38, 69 and so on. Another seed changes the byte at each address, which lets a test tell two
  // loads apart.
  std::string s(n, '\0');
  for (size_t i = 0; i < n; i++) s[i] = static_cast<char>((i * 31 + seed) & 0xFF);
  return s;
}

// The pair {} in shown stands for the file name, which is known only once make has run. datalength
// is compared only for rows with code -1, where loadimage returns.
struct loadcase {
  const char* what;
  int dtype;                                   // /D number
  std::function<std::string(apptest&)> make;   // prepares the file, gives its name
  int16_t generate, checksum;
  int code;                                    // program end, -1: none
  uint16_t datalength;
  std::string shown;                           // standard output, exactly
  std::function<void()> check;                 // the buffer afterwards
  unsigned tones;
};

class image : public apptest {
 public:
  // Sets up the globals for one case and runs the load. The device has to be selected first,
  // because its size decides how much of the file is kept.
  int load(const loadcase& c) {
    dev = deviceselect{};
    selectrow(*findrow(c.dtype, edmain));
    rs = runsettings{};
    rs.generate = c.generate;
    rs.checksum = c.checksum;
    // Runs before the name is copied, since it creates the file and decides what it is called. A
    // generated image needs no file and gives an empty name.
    std::string name = c.make(*this);
    std::strcpy(rs.filename, name.c_str());
    shownname = name;
    // The space answers the "Remove IC" prompt, which appears only when the program ends. Queued
    // for a good load, it would be left waiting.
    if (c.code >= 0) keys({' '});
    return endcode([] { loadimage(); });
  }

  // The image file, written from a thread once the reader has opened it.
  std::string fifo(size_t n) {
    std::string name = path("fifo");
    EXPECT_EQ(::mkfifo(name.c_str(), 0600), 0);
    // Opening a FIFO for writing blocks until somebody opens it for reading. Done in the test's
    // own thread, this would wait forever, because loadimage would never be reached.
    writer = std::thread([name, n] {
      int fd = ::open(name.c_str(), O_WRONLY);
      std::string bytes = pattern(n);
      EXPECT_EQ(::write(fd, bytes.data(), n), static_cast<ssize_t>(n));
      ::close(fd);
    });
    return name;
  }

  void TearDown() override {
    // Destroying a thread that was not joined ends the whole test program, so it is joined here
    // too, for a test that is left early by a failed assertion.
    if (writer.joinable()) writer.join();
    apptest::TearDown();
  }

  std::thread writer;
  std::string shownname;
};

// Uses one fixed name, so each case replaces the file of the case before.
std::string file(apptest& t, const std::string& bytes) {
  std::string name = t.path("image.bin");
  apptest::write(name, bytes);
  return name;
}

bool holds(size_t from, const std::string& bytes) {
  return std::memcmp(img.imagebuffer + from, bytes.data(), bytes.size()) == 0;
}

// The range excludes to, and an empty range counts as blank, which the record test uses for files
// that begin at address 0.
bool blank(size_t from, size_t to) {
  for (size_t a = from; a < to; a++)
    if (img.imagebuffer[a] != 0xFF) return false;
  return true;
}

// Keeps the low byte, because the checksum rule is that the whole chip adds up to 0 modulo 256.
unsigned sum(size_t n) {
  unsigned s = 0;
  for (size_t a = 0; a < n; a++) s += img.imagebuffer[a];
  return s & 0xFF;
}

TEST_F(image, loadimage) {
  // loadimage may close the long FIFO after the 1024 bytes it needs. With the default action, a
  // write after that would kill the test program.
  signal(SIGPIPE, SIG_IGN);
  // An oversized file is cut and still loads: of 70000 bytes the AT89C2051 takes 2048, after a
  // warning of 80 tones. A FIFO has no length to report and prints no length line. /M writes the
  // last byte only while it is still FFh, so the image ending in 12h is refused and left as
  // loaded.
  const loadcase cases[] = {
    {"shorter", 2, [](apptest& t) { return file(t, pattern(100)); }, 0, 0, -1, 100,
     "\rFile length: 100 bytes\n\r",
     [] { EXPECT_TRUE(holds(0, pattern(100))); EXPECT_TRUE(blank(100, buffersize)); }, 0},
    {"exact", 2, [](apptest& t) { return file(t, pattern(2048)); }, 0, 0, -1, 2048,
     "\rFile length: 2048 bytes\n\r",
     [] { EXPECT_TRUE(holds(0, pattern(2048))); EXPECT_TRUE(blank(2048, buffersize)); }, 0},
    {"longer", 2, [](apptest& t) { return file(t, pattern(70000)); }, 0, 0, -1, 2048,
     "\rFile length: 70000 bytes\n\r\rFile length exceeded \u00B5P EEPROM !\n\r",
     [] { EXPECT_TRUE(holds(0, pattern(2048))); EXPECT_TRUE(blank(2048, buffersize)); },
     5 * 16},
    {"empty", 2, [](apptest& t) { return file(t, ""); }, 0, 0, rcfile, 0,
     std::string("\rFile length: 0 bytes\n\r\a\r\nFile reading error\n\r") + removeprompt,
     [] { EXPECT_TRUE(blank(0, buffersize)); }, 1},
    {"missing", 2, [](apptest& t) { return t.path("none.bin"); }, 0, 0, rcfile, 0,
     std::string("\n\aError in open '{}' for reading\a\r\n") + removeprompt,
     [] { EXPECT_TRUE(blank(0, buffersize)); }, 1},
    {"no name", 2, [](apptest&) { return std::string(); }, 0, 0, rcfile, 0,
     std::string("\n\aError in open '' for reading\a\r\n") + removeprompt, [] {}, 1},
    {"directory", 2,
     [](apptest& t) {
       std::string d = t.path("dir.bin");
       ::mkdir(d.c_str(), 0700);
       return d;
     },
     0, 0, rcfile, 0, std::string("\n\aError in open '{}' for reading\a\r\n") + removeprompt,
     [] { EXPECT_TRUE(blank(0, buffersize)); }, 1},
    {"fifo", 2, [](apptest& t) { return static_cast<image&>(t).fifo(300); }, 0, 0, -1, 300, "",
     [] { EXPECT_TRUE(holds(0, pattern(300))); EXPECT_TRUE(blank(300, buffersize)); }, 0},
    {"long fifo", 1, [](apptest& t) { return static_cast<image&>(t).fifo(3000); }, 0, 0, -1,
     1024, "",
     [] { EXPECT_TRUE(holds(0, pattern(1024))); EXPECT_TRUE(blank(1024, buffersize)); }, 0},
    {"G1 on the AT89C55", 555, [](apptest&) { return std::string(); }, 1, 0, -1, 20480, "",
     [] {
       // The generated byte is the address modulo 255, so FFh, the blank value, never occurs:
       // address FEh holds FEh, FFh holds 0 and 100h holds 1. The last address gives 20479 - 80 *
       // 255 = 79.
       EXPECT_EQ(img.imagebuffer[0x00FE], 0xFE);
       EXPECT_EQ(img.imagebuffer[0x00FF], 0x00);
       EXPECT_EQ(img.imagebuffer[0x0100], 0x01);
       EXPECT_EQ(img.imagebuffer[20479], 20479 % 255);
       EXPECT_TRUE(blank(20480, buffersize));
     },
     0},
    {"G7 with M", 51, [](apptest&) { return std::string(); }, 7, 1, -1, 4096, "",
     [] {
       // The image is zero throughout, so the last byte is already the right checksum and no
       // checksum line is printed.
       for (int a = 0; a < 4096; a++) ASSERT_EQ(img.imagebuffer[a], 0) << a;
       EXPECT_TRUE(blank(4096, buffersize));
     },
     0},
    {"M with a short file", 1, [](apptest& t) { return file(t, std::string(10, '\x01')); }, 0, 1,
     -1, 1024, "\rFile length: 10 bytes\n\rChecksum set to: EB\r\n",
     [] {
       // Ten bytes of 1 and 1013 blank bytes of FFh add up to 15h modulo 256, and 100h - 15h is
       // EBh. The checksum covers the blank part too, which is why datalength grows from 10 to the
       // full 1024.
       EXPECT_EQ(img.imagebuffer[1023], 0xEB);
       EXPECT_EQ(sum(1024), 0u);
       EXPECT_TRUE(blank(10, 1023));
     },
     0},
    {"M over a blank image", 1, [](apptest& t) { return file(t, std::string(1024, '\xFF')); }, 0,
     1, -1, 1024, "\rFile length: 1024 bytes\n\rChecksum set to: FF\r\n",
     [] { EXPECT_TRUE(blank(0, buffersize)); }, 0},
    {"M refused", 1,
     [](apptest& t) { return file(t, pattern(1023) + "\x12"); }, 0, 1, -1, 1024,
     "\rFile length: 1024 bytes\n\rCannot set checksum !\r\n",
     [] { EXPECT_TRUE(holds(0, pattern(1023) + "\x12")); }, 31 + 31},
  };
  for (const loadcase& c : cases) {
    SCOPED_TRACE(c.what);
    mark();
    pc::kbdinit();
    // The buffers keep their contents between loads, so without this the blank checks would see
    // bytes of the case before.
    fillbuffers();
    img.datalength = 0;
    startsim();
    EXPECT_EQ(load(c), c.code);
    // The writer must be done before the FIFO is removed, and writer must be free before the next
    // case assigns a new thread to it, since assigning over a running one ends the program.
    if (writer.joinable()) writer.join();
    ::unlink(path("fifo").c_str());
    if (c.code < 0) {
      EXPECT_EQ(img.datalength, c.datalength);
    }
    std::string shown = c.shown;
    if (size_t at = shown.find("{}"); at != std::string::npos) shown.replace(at, 2, shownname);
    EXPECT_EQ(output(), shown);
    c.check();
    EXPECT_EQ(tones(), c.tones);
  }
}

// The buffer keeps what an earlier, longer load put above a shorter file.
TEST_F(image, shorterreloadkeepsthebytesabove) {
  rs.filename[0] = 0;
  std::string name = path("image.bin");
  std::strcpy(rs.filename, name.c_str());
  write(name, pattern(200, 1));
  loadimage();
  write(name, pattern(50, 2));
  loadimage();
  EXPECT_EQ(img.datalength, 50);
  EXPECT_TRUE(holds(0, pattern(50, 2)));
  // A plain file overwrites only its own 50 bytes. Addresses 50 to 199 still hold the first load,
  // unlike with record files, which clear the rest to FFh.
  EXPECT_TRUE(holds(50, pattern(200, 1).substr(50)));
  EXPECT_TRUE(blank(200, buffersize));
}

// Records fill the image at their addresses, FFh elsewhere even where an
// earlier load put bytes; the length shown is the highest address + 1.
TEST_F(image, loadsrecordfiles) {
  // bfd is the format name handed to objcopy, and base the address of the first byte. Here {} in
  // shown stands for the checksum digits, not for a file name.
  struct reccase {
    const char* what;
    const char* name;
    const char* bfd;
    unsigned base;
    size_t size;
    int dtype;
    int16_t checksum;
    uint16_t datalength;
    std::string shown;
    unsigned tones;
  } cases[] = {
    {"HEX at 10h", "a.hex", "ihex", 0x10, 100, 2, 0, 116, "\rFile length: 116 bytes\n\r", 0},
    {"S19 to the last byte", "a.s19", "srec", 0, 2048, 2, 0, 2048,
     "\rFile length: 2048 bytes\n\r", 0},
    {"HEX above the chip", "a.hex", "ihex", 0x7F8, 16, 2, 0, 2048,
     "\rFile length: 2056 bytes\n\r\rFile length exceeded \u00B5P EEPROM !\n\r", 5 * 16},
    {"HEX with M", "a.ihx", "ihex", 0, 10, 1, 1, 1024,
     "\rFile length: 10 bytes\n\rChecksum set to: {}\r\n", 0},
  };
  for (const reccase& c : cases) {
    SCOPED_TRACE(c.what);
    mark();
    startsim();
    fillbuffers();
    // Any byte the load fails to set to FFh stays 5Ah and is found by the blank checks.
    std::memset(img.imagebuffer, 0x5A, buffersize);   // an earlier, longer load
    selectrow(*findrow(c.dtype, edmain));
    rs = runsettings{};
    rs.checksum = c.checksum;
    std::string bytes = pattern(c.size, 3);
    std::strcpy(rs.filename, objcopied(*this, c.name, c.bfd, bytes, c.base).c_str());
    EXPECT_EQ(endcode([] { loadimage(); }), -1);
    EXPECT_EQ(img.datalength, c.datalength);
    std::string shown = c.shown;
    if (size_t at = shown.find("{}"); at != std::string::npos) {
      char k[3];
      // The expected digits come from the buffer itself. That they are right is shown by the sum
      // over all 1024 bytes being 0.
      std::snprintf(k, sizeof k, "%02X", img.imagebuffer[1023]);
      shown.replace(at, 2, k);
      EXPECT_EQ(sum(1024), 0u);
    }
    EXPECT_EQ(output(), shown);
    // Sixteen bytes from 7F8h reach up to 2056, but the chip ends at 2048, so only the first eight
    // are expected in the buffer.
    size_t end = std::min<size_t>(c.base + c.size, dev.devicesize);
    EXPECT_TRUE(blank(0, c.base));
    EXPECT_TRUE(holds(c.base, bytes.substr(0, end - c.base)));
    // With /M the last byte holds the checksum and is left out of the blank range.
    EXPECT_TRUE(blank(end, dev.devicesize - (c.checksum ? 1 : 0)));
    EXPECT_EQ(tones(), c.tones);
  }
}

// A bad record file stops the load with the reading error and code 3.
TEST_F(image, badrecordfilestops) {
  selectrow(*findrow(2, edmain));
  std::string name = objcopied(*this, "bad.hex", "ihex", pattern(40), 0);
  std::string text = contents(name);
  // Removes the end record of the Intel HEX file. The data records before it are still good, so
  // this shows that a file which breaks off is refused as a whole and leaves the buffer blank.
  text.erase(text.find(":00000001FF"));
  write(name, text);
  std::strcpy(rs.filename, name.c_str());
  keys({' '});
  EXPECT_EQ(endcode([] { loadimage(); }), rcfile);
  EXPECT_EQ(output(), std::string("\a\r\nFile reading error\n\r") + removeprompt);
  EXPECT_TRUE(blank(0, buffersize));
}

TEST_F(image, workarea) {
  uintptr_t block = reinterpret_cast<uintptr_t>(work.epromblock);
  uintptr_t area = reinterpret_cast<uintptr_t>(work.epromimage);
  // The image starts at the first 16-byte boundary at or above the block, so the two pointers are
  // 0 to 15 bytes apart.
  EXPECT_EQ(area % 16, 0u);
  EXPECT_GE(area, block);
  EXPECT_LT(area - block, 16u);
  // Writes over the full 64K and both buffers, so the FFh found afterwards can only come from
  // fillbuffers.
  std::memset(work.epromimage, 0, 65536);
  std::memset(img.imagebuffer, 0, buffersize);
  std::memset(img.readbuffer, 0, buffersize);
  fillbuffers();
  for (int a = 0; a < 65536; a++) ASSERT_EQ(work.epromimage[a], 0xFF) << a;
  for (int a = 0; a < buffersize; a++) {
    ASSERT_EQ(img.imagebuffer[a], 0xFF) << a;
    ASSERT_EQ(img.readbuffer[a], 0xFF) << a;
  }
  releaseworkarea();
  EXPECT_EQ(work.epromblock, nullptr);
  EXPECT_EQ(work.epromimage, nullptr);
  // A second release with the pointers already null must do nothing, as more than one way out can
  // lead here.
  releaseworkarea();
}

struct outcase {
  const char* what;
  const char* old;        // the file before, null: none
  std::vector<int> keys;  // the answer, then the key at "Remove IC"
  int16_t overwrite;
  int code;
  std::string after;      // the file afterwards, with "AB" written if it opened
  bool asked;
};

TEST_F(image, openoutput) {
  // Only O and A, in either case, let the program go on. Another key, ESC included, ends it with
  // the old file untouched, and needs a second key for the "Remove IC" prompt. /U or a missing
  // file skips the question.
  const outcase cases[] = {
    {"new file", nullptr, {}, 0, -1, "AB", false},
    {"O", "XYZ", {'O'}, 0, -1, "AB", true},
    {"o", "XYZ", {'o'}, 0, -1, "AB", true},
    {"A", "XYZ", {'A'}, 0, -1, "XYZAB", true},
    {"a", "XYZ", {'a'}, 0, -1, "XYZAB", true},
    {"T", "XYZ", {'T', ' '}, 0, rcusage, "XYZ", true},
    {"ESC", "XYZ", {pc::esckey, ' '}, 0, rcusage, "XYZ", true},
    {"Y", "XYZ", {'y', ' '}, 0, rcusage, "XYZ", true},
    {"U", "XYZ", {}, 1, -1, "AB", false},
    {"U, no file", nullptr, {}, 1, -1, "AB", false},
  };
  for (const outcase& c : cases) {
    SCOPED_TRACE(c.what);
    mark();
    pc::kbdinit();
    for (auto k = c.keys.rbegin(); k != c.keys.rend(); ++k) pc::ungetch(*k);
    std::string name = path("out.bin");
    ::unlink(name.c_str());
    if (c.old) write(name, c.old);
    rs.overwrite = c.overwrite;
    pc::binfile f;
    int code = endcode([&] { openoutput(f, name.c_str()); });
    EXPECT_EQ(code, c.code);
    if (code < 0) {
      ASSERT_TRUE(f.isopen());
      EXPECT_TRUE(f.putbyte('A'));
      EXPECT_TRUE(f.putbyte('B'));
      // The bytes are buffered, so the file has to be closed before its contents are compared.
      EXPECT_TRUE(f.close());
    }
    EXPECT_EQ(contents(name), c.after);
    std::string question = "\aFile '" + name + "' already exists. (O)verwrite (A)ppend (T)erminate ? ";
    std::string shown = output();
    if (!c.asked) {
      EXPECT_EQ(shown, "");
    } else if (code < 0) {
      EXPECT_EQ(shown, question + static_cast<char>(c.keys[0]) + "\n");
    } else {
      // An ordinary key is echoed after the question, but ESC is not.
      std::string echo = c.keys[0] == pc::esckey ? "" : std::string(1, static_cast<char>(c.keys[0]));
      EXPECT_EQ(shown, question + echo + "\n\a\r\n\rProgram terminated.\n\r" + removeprompt);
    }
    // Each row lists exactly the keys that should be read, so one left over means that a prompt
    // was skipped.
    EXPECT_FALSE(pc::kbhit());
  }
}

TEST_F(image, outputcannotbeopened) {
  struct {
    const char* what;
    std::string name;
    std::vector<int> keys;
    bool asked;
  } cases[] = {
    {"no such directory", path("none") + "/out.bin", {' '}, false},
    {"a directory", dir, {' '}, false},   // no question about a folder
    {"a directory, U", dir, {' '}, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    mark();
    pc::kbdinit();
    for (auto k = c.keys.rbegin(); k != c.keys.rend(); ++k) pc::ungetch(*k);
    // The overwrite setting is taken from the label, so renaming the third case would turn it into
    // a repeat of the second.
    rs.overwrite = std::strcmp(c.what, "a directory, U") == 0;
    pc::binfile f;
    EXPECT_EQ(endcode([&] { openoutput(f, c.name.c_str()); }), rcfile);
    std::string shown = output();
    std::string tail = "\nError in open '" + c.name + "' for writing\a\r\n" + removeprompt;
    // If the output were shorter than the tail, the subtraction below would wrap around and substr
    // would throw.
    ASSERT_GE(shown.size(), tail.size());
    EXPECT_EQ(shown.substr(shown.size() - tail.size()), tail);
    EXPECT_EQ(shown.find("already exists") != std::string::npos, c.asked);
  }
}

// A full disk shows when the buffered bytes go out at the close: the
// main line's write loop learns it from close().
TEST_F(image, writeerrorshowsatclose) {
  // The device file already exists, so without this openoutput would ask its question and wait for
  // a key.
  rs.overwrite = 1;
  pc::binfile f;
  // On Linux this device can be opened, but every write to it fails as if the disk were full. The
  // single byte fits in the buffer, so putbyte still succeeds and close() is the first call to
  // fail.
  openoutput(f, "/dev/full");
  ASSERT_TRUE(f.isopen());
  EXPECT_TRUE(f.putbyte(0x55));
  EXPECT_FALSE(f.close());
}

}  // namespace
