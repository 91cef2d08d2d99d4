// HEX and S-record files against binutils' objcopy, which shares no code
// with libsrecord: its files read into the same bytes, ours convert back
// to the same bytes; bad files are refused with their line; --format and
// the name's extension choose the format.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "loadfile/loadfile.h"
#include "tests/testkit.h"

namespace {

using lf::format;

// Checks the record reader and writer by comparing them with objcopy, which each test runs through
// the shell, so the tool must be on the path. The helpers put bytes into a folder of the test's
// own, convert them there and hand the result back as a string; the tests compare that with what
// readimage and writeimage give. The chosen format outlasts a call, so it is reset on both sides
// of each test.
class loadfile : public ::testing::Test {
 protected:
  testkit::tempfolder folder{"veltro-loadfile"};
  // Taken from folder, so it must stay declared after it: members are initialised in the order of
  // their declaration.
  std::string dir = folder.path.string();

  void SetUp() override { lf::resetformat(); }
  void TearDown() override { lf::resetformat(); }

  std::string path(const std::string& name) const { return dir + "/" + name; }

  // Takes a full path, as write does: callers pass the name through path() first.
  static std::string contents(const std::string& name) { return testkit::readfile(name); }
  static void write(const std::string& name, const std::string& bytes) {
    testkit::writefile(name, bytes);
  }

  // Knows the two record formats only; raw would come out as srec.
  static const char* bfd(format fmt) { return fmt == format::ihex ? "ihex" : "srec"; }

  // objcopy's records for bytes at base (extra: more objcopy options).
  std::string objcopyto(format fmt, const std::string& bytes, unsigned long base,
                        const std::string& extra = "") {
    // The file names are the same for every call, so each call overwrites the last one's files;
    // the records are returned as a string to outlive that.
    write(path("in.bin"), bytes);
    std::ostringstream cmd;
    cmd << "objcopy -I binary -O " << bfd(fmt) << " --change-addresses=" << base << " " << extra
        << " " << path("in.bin") << " " << path("out.rec");
    // EXPECT and not ASSERT, since ASSERT can only be used in a function that returns void. The
    // command is shown on failure.
    EXPECT_EQ(std::system(cmd.str().c_str()), 0) << cmd.str();
    return contents(path("out.rec"));
  }

  // objcopy's binary for a record file: address 0 to the highest one.
  std::string objcopyfrom(format fmt, const std::string& text) {
    write(path("in.rec"), text);
    // The images given here begin at address 0, so an offset in the binary is also the address in
    // the chip.
    std::string cmd = std::string("objcopy -I ") + bfd(fmt) + " -O binary " + path("in.rec") +
                      " " + path("out.bin");
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return contents(path("out.bin"));
  }
};

// The standard fixes the sequence of mt19937, so a seed gives the same bytes on every run and a
// failure can be repeated.
std::string randombytes(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(gen() & 0xFF);
  return s;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    // Splitting at the newline leaves the CR of a CR LF line ending; without this the comparisons
    // of line ends, and records put together again, would carry it.
    if (!l.empty() && l.back() == '\r') l.pop_back();
    out.push_back(l);
  }
  return out;
}

// For HEX, a record of length 00, address 0000 and type 01. For S-records, the counts S5 and S6 as
// well as the ends S7 to S9, since a count from one part would be wrong for the joined file. The
// size is tested before l[1] is read.
bool endrecord(format fmt, const std::string& l) {
  return fmt == format::ihex ? l.compare(0, 9, ":00000001") == 0
                             : l.size() > 1 && l[0] == 'S' && l[1] >= '5' && l[1] <= '9';
}

// One file from several objcopy outputs: the first one's header, every
// one's data records, the last one's end.
std::string joined(format fmt, const std::vector<std::string>& parts) {
  std::string out;
  for (size_t i = 0; i < parts.size(); i++)
    for (const std::string& l : lines(parts[i])) {
      // An end record in the middle would make the reader refuse whatever follows it.
      if (i + 1 < parts.size() && endrecord(fmt, l)) continue;
      // Never true for HEX, whose records start with a colon.
      if (i > 0 && l.compare(0, 2, "S0") == 0) continue;
      out += l + "\n";
    }
  return out;
}

// A run of random data: its first address and its length in bytes.
struct block {
  unsigned long base;
  size_t size;
};

TEST_F(loadfile, readsobjcopyfiles) {
  struct readcase {
    const char* what;
    format fmt;
    std::vector<block> blocks;
    // The chip's size: bytes from this address on are left out of the image but still count in its
    // length.
    uint32_t limit;
    const char* extra;   // objcopy options for the last block
  } cases[] = {
    {"gap", format::ihex, {{0, 100}, {0x300, 50}}, 2048, ""},
    {"gap", format::srec, {{0, 100}, {0x300, 50}}, 2048, ""},
    {"starts late", format::ihex, {{0x7F0, 16}}, 2048, ""},
    {"ends on the last byte", format::ihex, {{0, 2048}}, 2048, ""},
    {"ends on the last byte", format::srec, {{0, 20480}}, 20480, ""},
    {"27C512", format::ihex, {{0, 65536}}, 65536, ""},
    {"27C512", format::srec, {{0, 65536}}, 65536, ""},
    {"above the chip, 02 and 03", format::ihex, {{0, 100}, {0x10000, 16}}, 2048,
     "--set-start=0x1234"},
    {"above the chip, 04 and 05", format::ihex, {{0, 100}, {0x100000, 16}}, 2048,
     "--set-start=0x123456"},
    {"S2 and S8", format::srec, {{0x10000, 40}}, 65536, "--set-start=0x1234"},
    {"S3 and S7", format::srec, {{0, 300}}, 2048, "--srec-forceS3"},
  };
  // Goes up with every block, so no two blocks hold the same bytes and a mix-up between them
  // shows.
  unsigned seed = 1;
  for (const readcase& c : cases) {
    SCOPED_TRACE(std::string(c.what) + (c.fmt == format::ihex ? " ihex" : " srec"));
    std::vector<std::string> parts;
    std::string expect;
    for (size_t i = 0; i < c.blocks.size(); i++) {
      const block& b = c.blocks[i];
      std::string bytes = randombytes(b.size, seed++);
      // The options go to the last block only, because joined keeps the end record of the last
      // part, and that is where an S-record start address stands.
      parts.push_back(objcopyto(c.fmt, bytes, b.base, i + 1 == c.blocks.size() ? c.extra : ""));
      // Addresses no record covers must read as FFh. In the gap case 100 bytes are followed by a
      // block at 300h: the string grows to 768 with FFh, then 50 bytes make it 818. This needs the
      // blocks in rising order.
      if (expect.size() < b.base) expect.resize(b.base, '\xFF');
      expect += bytes;
    }
    std::string text = joined(c.fmt, parts);
    lf::image out;
    lf::fault err;
    ASSERT_TRUE(lf::readimage(c.fmt, text, c.limit, out, err)) << lf::faultline("f", err);
    // The length is the highest address plus one, even past the limit: 100 bytes and 16 more at
    // 10000h give 65552 for a chip of 2048.
    EXPECT_EQ(out.length, expect.size());
    // Cuts but never pads: the gap case stays at 818 bytes below its limit of 2048. In the S2 case
    // all the data lies above the chip, so 65536 bytes of FFh are expected.
    expect.resize(std::min<size_t>(expect.size(), c.limit));
    EXPECT_EQ(std::string(out.bytes.begin(), out.bytes.end()), expect);
  }
}

// S5 (16-bit) and S6 (24-bit) count the data records before the end
// record; a right count reads as if it were not there.
TEST_F(loadfile, readsrecordcounts) {
  std::string data = randombytes(100, 11);
  std::vector<std::string> ls = lines(objcopyto(format::srec, data, 0));
  unsigned n = 0;
  for (const std::string& l : ls) n += l.compare(0, 2, "S1") == 0;
  // 100 bytes at 16 a record make six full records and one of 4. The count record built below
  // depends on this number.
  ASSERT_EQ(n, 7u);
  // The width is that of the count field in bytes.
  for (int width : {2, 3}) {
    SCOPED_TRACE(width == 2 ? "S5" : "S6");
    // The checksum covers the length byte too, which counts the field and the checksum itself: 3
    // for S5, 4 for S6.
    unsigned sum = width + 1;
    std::string rec = std::string(width == 2 ? "S5" : "S6");
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02X", width + 1);
    rec += hex;
    // High byte first. For 7 records S5 becomes S5030007F5: 03 + 00 + 07 is 0Ah, and its
    // complement is F5h.
    for (int b = width - 1; b >= 0; b--) {
      unsigned byte = (n >> (8 * b)) & 0xFF;
      sum += byte;
      std::snprintf(hex, sizeof hex, "%02X", byte);
      rec += hex;
    }
    std::snprintf(hex, sizeof hex, "%02X", ~sum & 0xFF);
    rec += hex;
    std::vector<std::string> with = ls;
    // Before the last line, which is the end record; behind it the count would itself be an error.
    with.insert(with.end() - 1, rec);
    std::string text;
    for (const std::string& l : with) text += l + "\n";
    lf::image out;
    lf::fault err;
    ASSERT_TRUE(lf::readimage(format::srec, text, 2048, out, err)) << lf::faultline("f", err);
    EXPECT_EQ(std::string(out.bytes.begin(), out.bytes.end()), data);
  }
}

// Every byte of the chip, 16 a record, the end record; S-records with
// the S0 header and the S5 count. objcopy reads back the same bytes.
TEST_F(loadfile, writesfilesobjcopyreads) {
  struct writecase {
    format fmt;
    size_t size;
    const char* data;   // the data records' start
    const char* end;    // the last line's start
  } cases[] = {
    {format::ihex, 1024, ":10", ":00000001FF"},
    {format::ihex, 20480, ":10", ":00000001FF"},
    {format::ihex, 65536, ":10", ":00000001FF"},
    {format::srec, 2048, "S113", "S9030000FC"},
    {format::srec, 65536, "S113", "S9030000FC"},
  };
  for (const writecase& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + (c.fmt == format::ihex ? " ihex" : " srec"));
    // All FFh but a few bytes: a writer that skips blank bytes shows.
    std::string bytes(c.size, '\xFF');
    bytes[0] = 0x12;
    bytes[c.size / 2] = 0;
    std::string text;
    lf::fault err;
    // A null old file means a new one, with addresses from 0.
    ASSERT_TRUE(lf::writeimage(c.fmt, reinterpret_cast<const uint8_t*>(bytes.data()), c.size,
                               "AT89C2051", nullptr, text, err))
        << err.what;
    EXPECT_EQ(objcopyfrom(c.fmt, text), bytes);
    std::vector<std::string> ls = lines(text);
    ASSERT_GE(ls.size(), 2u);
    EXPECT_EQ(ls.back().substr(0, std::string(c.end).size()), c.end);
    size_t datalines = 0;
    // Matching two characters picks out the data records: ":1" passes over the end record and the
    // extended address records, which start with ":0". The full prefix then demands 16 data bytes;
    // in S113 the 13h is 2 address bytes, 16 of data and the checksum.
    for (const std::string& l : ls)
      if (l.compare(0, 2, std::string(c.data).substr(0, 2)) == 0) {
        EXPECT_EQ(l.substr(0, std::string(c.data).size()), c.data) << l;
        datalines++;
      }
    // Holds because every size in the table is a multiple of 16; 65536 bytes give 4096 records. A
    // skipped blank record would make the count too small.
    EXPECT_EQ(datalines, c.size / 16);
    if (c.fmt == format::srec) {
      // S0 holds the header text, S5 the count of data records.
      EXPECT_EQ(ls.front(), "S00C0000415438394332303531E2");
      char count[16];
      // Four hex digits, as the field has 16 bits: 4096 records give S5031000. Only these 8
      // characters are compared, without the checksum.
      std::snprintf(count, sizeof count, "S503%04zX", datalines);
      EXPECT_EQ(ls[ls.size() - 2].substr(0, 8), count);
    }
    // And our reader takes back what we wrote.
    lf::image back;
    ASSERT_TRUE(lf::readimage(c.fmt, text, c.size, back, err)) << err.what;
    EXPECT_EQ(std::string(back.bytes.begin(), back.bytes.end()), bytes);
  }
}

// Appending puts the new dump after the old file's data, in one valid
// file: what appending does to a raw file, as records.
TEST_F(loadfile, appendsafterthehighestaddress) {
  // The old size is also the address at which the new data must start: after 300 bytes it begins
  // at 12Ch, in the middle of a 16-byte row.
  struct appendcase {
    format fmt;
    size_t old, size;
  } cases[] = {
    {format::ihex, 2048, 2048},
    {format::ihex, 65536, 2048},   // on into the next 64K segment
    {format::srec, 300, 1024},
    {format::srec, 65536, 4096},   // S2 records and S8 from there
  };
  unsigned seed = 50;
  for (const appendcase& c : cases) {
    SCOPED_TRACE(std::to_string(c.old) + (c.fmt == format::ihex ? " ihex" : " srec"));
    std::string first = randombytes(c.old, seed++);
    std::string second = randombytes(c.size, seed++);
    std::string old = objcopyto(c.fmt, first, 0);
    std::string text;
    lf::fault err;
    ASSERT_TRUE(lf::writeimage(c.fmt, reinterpret_cast<const uint8_t*>(second.data()), c.size,
                               "AT89C2051", &old, text, err))
        << err.what;
    EXPECT_EQ(objcopyfrom(c.fmt, text), first + second);
    lf::image back;
    // The limit of 1 MB is above the largest result, 69632 bytes, so nothing is cut.
    ASSERT_TRUE(lf::readimage(c.fmt, text, 1 << 20, back, err)) << err.what;
    EXPECT_EQ(back.length, c.old + c.size);
  }
  // An old file that is no sound file is refused, with its fault.
  std::string text;
  lf::fault err;
  std::string old = ":10000000zz\n";
  uint8_t byte = 0;
  EXPECT_FALSE(lf::writeimage(format::ihex, &byte, 1, "x", &old, text, err));
  EXPECT_EQ(err.line, 1);
  EXPECT_FALSE(err.what.empty());
}

// 64 bytes make four data records: five lines of HEX with the end record, six of S-records with
// the header too. The expected line numbers rest on this. Records written by hand carry a right
// checksum where another fault is meant, so that the named fault is the one found.
TEST_F(loadfile, refusesbadfiles) {
  std::string data = randombytes(64, 9);
  std::string hex = objcopyto(format::ihex, data, 0);
  std::string srec = objcopyto(format::srec, data, 0);
  std::vector<std::string> hl = lines(hex), sl = lines(srec);
  auto text = [](const std::vector<std::string>& ls) {
    std::string t;
    for (const std::string& l : ls) t += l + "\n";
    return t;
  };
  auto changed = [&](std::vector<std::string> ls, size_t line, const std::string& to) {
    ls[line] = to;
    return text(ls);
  };
  auto without = [&](std::vector<std::string> ls, size_t line) {
    ls.erase(ls.begin() + static_cast<long>(line));
    return text(ls);
  };
  // Always yields another digit, and still a hexadecimal one, so only the checksum is wrong.
  auto lastdigit = [](std::string l) {
    l.back() = l.back() == '0' ? '1' : '0';
    return l;
  };
  std::string rawimage = randombytes(2048, 3);
  struct badcase {
    const char* what;
    format fmt;
    std::string file;
    // 0 where the line is not checked.
    long line;
    // A part of the message; an empty one is found in any message, so then only the refusal itself
    // is tested.
    const char* says;
    // Whether the fault is to be marked as binary content, as for a raw dump or NULs after the
    // end.
    bool binary;
  } cases[] = {
    {"HEX checksum", format::ihex, changed(hl, 1, lastdigit(hl[1])), 2, "checksum mismatch", false},
    {"HEX digit", format::ihex, changed(hl, 2, ":10002000G0" + hl[2].substr(11)), 3,
     "hexadecimal digit expected", false},
    {"HEX short record", format::ihex, changed(hl, 0, hl[0].substr(0, 20)), 1, "", false},
    {"HEX garbage line", format::ihex, changed(hl, 1, "MOV A,#12"), 2, "garbage", false},
    {"HEX record type 06", format::ihex, changed(hl, 1, ":00000006FA"), 2, "record type", false},
    {"HEX no end record", format::ihex, without(hl, hl.size() - 1), 4, "end-of-file record",
     false},
    {"HEX no data", format::ihex, ":00000001FF\n", 1, "no data", false},
    {"HEX empty", format::ihex, "", 0, "no data", false},
    {"HEX two values", format::ihex, text(hl).insert(0, ":0100000000FF\n"), 2, "multiple",
     false},
    {"raw image named .hex", format::ihex, rawimage, 0, "", true},
    {"HEX two files joined", format::ihex, text(hl) + text(hl), static_cast<long>(hl.size()) + 1,
     "after the end-of-file record", false},
    {"HEX garbage after the end", format::ihex, text(hl) + "\r\n\nMOV A,#12\n",
     static_cast<long>(hl.size()) + 3, "after the end-of-file record", false},
    {"HEX NULs after the end", format::ihex, text(hl) + std::string(3, '\0'),
     static_cast<long>(hl.size()) + 1, "after the end-of-file record", true},
    {"S checksum", format::srec, changed(sl, 2, lastdigit(sl[2])), 3, "checksum mismatch",
     false},
    {"S digit", format::srec, changed(sl, 1, "S113000X" + sl[1].substr(8)), 2,
     "hexadecimal digit expected", false},
    {"S4 record", format::srec, changed(sl, 1, "S4030000FC"), 2, "record type", false},
    {"S5 count", format::srec, without(sl, 1).insert(0, "S5030009F3\n"), 0, "count", false},
    {"S no end record", format::srec, without(sl, sl.size() - 1), 0, "S7, S8 or S9", false},
    {"S end not last", format::srec, text(sl) + sl[1] + "\n", 7, "last", false},
    {"raw image named .s19", format::srec, rawimage, 0, "", true},
  };
  for (const badcase& c : cases) {
    SCOPED_TRACE(c.what);
    lf::image out;
    lf::fault err;
    EXPECT_FALSE(lf::readimage(c.fmt, c.file, 65536, out, err));
    EXPECT_FALSE(err.what.empty());
    if (c.line > 0) {
      EXPECT_EQ(err.line, c.line) << err.what;
    }
    EXPECT_NE(err.what.find(c.says), std::string::npos) << err.what;
    EXPECT_EQ(err.binary, c.binary);
    std::string shown = lf::faultline("prog.hex", err);
    EXPECT_EQ(shown.rfind("prog.hex: ", 0), 0u) << shown;
    // The hint to use --format=raw must appear for binary content and for nothing else.
    EXPECT_EQ(shown.find("--format=raw") != std::string::npos, c.binary) << shown;
  }
}

// Blank lines and a DOS end-of-file mark after the HEX end record are no
// data: the file reads as without them.
TEST_F(loadfile, blanklinesafterthehexendrecord) {
  const std::string data = randombytes(64, 5);
  const std::string hex = objcopyto(format::ihex, data, 0);
  lf::image out;
  lf::fault err;
  ASSERT_TRUE(lf::readimage(format::ihex, hex + "\r\n  \n\t\n\x1A", 65536, out, err)) << err.what;
  EXPECT_EQ(std::string(out.bytes.begin(), out.bytes.end()), data);
}

// A text past the limit (what an endless source gives the reader) is
// refused before the library sees it, for reading and as the old file of
// an append.
TEST_F(loadfile, refusesatextpastthelimit) {
  const std::string hex = objcopyto(format::ihex, randombytes(64, 4), 0);
  // Padded with newlines because blank lines after the end record are accepted: only the length
  // can be the reason for the refusal.
  const std::string big = hex + std::string(lf::maxtext + 1 - hex.size(), '\n');
  ASSERT_EQ(big.size(), lf::maxtext + 1);
  lf::image out;
  lf::fault err;
  EXPECT_FALSE(lf::readimage(format::ihex, big, 65536, out, err));
  EXPECT_NE(err.what.find("too long for a record file"), std::string::npos) << err.what;
  std::string text;
  const uint8_t data[4] = {1, 2, 3, 4};
  lf::fault werr;
  EXPECT_FALSE(lf::writeimage(format::ihex, data, 4, "AT89C2051", &big, text, werr));
  EXPECT_NE(werr.what.find("too long for a record file"), std::string::npos) << werr.what;
  // The same out and err as in the refused call: a failure must not spoil the next read.
  EXPECT_TRUE(lf::readimage(format::ihex, hex, 65536, out, err)) << err.what;
}

TEST_F(loadfile, formatoption) {
  struct formatcase {
    std::vector<std::string> args;
    bool good;
    // File names and the format each must get once the arguments are taken. Without an option the
    // last extension of the last path component decides, in either case of letters: a.hex.bin,
    // dir.hex/a and a bare hex are all raw.
    std::vector<std::pair<const char*, format>> names;
  } cases[] = {
    {{}, true,
     {{"a.hex", format::ihex}, {"A.IHX", format::ihex}, {"a.ihex", format::ihex},
      {"a.h86", format::ihex}, {"a.s19", format::srec}, {"a.S28", format::srec},
      {"a.s37", format::srec}, {"a.srec", format::srec}, {"a.mot", format::srec},
      {"a.bin", format::raw}, {"a", format::raw}, {"hex", format::raw},
      {"dir.hex/a", format::raw}, {"a.hex.bin", format::raw}, {"", format::raw}}},
    {{"--format=raw"}, true, {{"a.hex", format::raw}, {"a.s19", format::raw}}},
    {{"--format=ihex"}, true, {{"a.bin", format::ihex}, {"a.s19", format::ihex}}},
    {{"--format=srec"}, true, {{"a.hex", format::srec}}},
    {{"--format=raw", "--format=auto"}, true, {{"a.hex", format::ihex}}},
    {{"--format=hex"}, false, {}},
    {{"--format="}, false, {}},
  };
  for (const formatcase& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "none" : c.args.back());
    // Needed for each case, not just each test: a case without options would otherwise keep the
    // format of the one before.
    lf::resetformat();
    std::vector<std::string> args = {"veltro", "a.hex", "/W"};
    // Puts the options between a.hex and /W, so that taking them out has to move a later argument
    // down.
    args.insert(args.begin() + 2, c.args.begin(), c.args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so args must not change from here on.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(args.size());
    std::string msg;
    EXPECT_EQ(lf::takeformat(argc, argv.data(), msg), c.good);
    EXPECT_EQ(msg.empty(), c.good) << msg;
    // The option leaves argv; the programmer's own arguments stay in order.
    ASSERT_EQ(argc, 3);
    EXPECT_STREQ(argv[1], "a.hex");
    EXPECT_STREQ(argv[2], "/W");
    // The closing null must move down with the arguments, as argv[argc] is null in a real argument
    // list.
    EXPECT_EQ(argv[3], nullptr);
    for (const auto& [name, fmt] : c.names) EXPECT_EQ(lf::formatof(name), fmt) << name;
  }
}

}  // namespace
