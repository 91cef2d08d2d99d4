// Intel HEX and S-record files in whole runs of each program on the
// simulated board: a file made by objcopy programmed and verified, /R
// dumps that objcopy reads back equal, appending to a dump, and bad files
// that stop the run before anything is erased or programmed; the same on
// a 27C512 for the EPROM edition.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "harness.h"
#include "simcheck.h"

using namespace e2e;

namespace {

struct edition {
  const char* name;
  const char* path;
  const char* ready;
};

const edition editions[] = {
    {"veltro", VELTRO_BIN, "READY.   Remove IC and press SPACE (or change IC and press R) ..."},
    {"veltro-eprom", VELTRO_EPROM_BIN,
     "READY.   Remove IC and press SPACE (or change IC and press R) ..."},
    {"kandip", KANDIP_BIN, "READY.   Remove IC and press space ..."},
};

class Records : public simrun {
 protected:
  // objcopy from one of binary, ihex and srec to another.
  void objcopy(const char* from, const char* to, const std::string& in, const std::string& out) {
    std::string cmd = std::string("objcopy -I ") + from + " -O " + to + " " + in + " " + out;
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }
  void use(const edition& e) {
    program = e.path;
    ready = e.ready;
  }
};

TEST_F(Records, ObjcopyHexIsWrittenAndVerified) {
  for (const edition& e : editions) {
    SCOPED_TRACE(e.name);
    use(e);
    std::string image = pattern(2048, 21);
    writefile(file("prog.bin"), image);
    objcopy("binary", "ihex", file("prog.bin"), file("prog.hex"));
    EXPECT_EQ(simple(args("AT89C2051", {file("prog.hex"), "/E", "/W", "/C"})), 0) << last;
    EXPECT_NE(last.find("File length: 2048 bytes"), std::string::npos) << last;
    EXPECT_NE(last.find("Comparing"), std::string::npos) << last;
    EXPECT_EQ(last.find("Compare error"), std::string::npos) << last;
    EXPECT_EQ(readfile(state()), image);
    expectclean();
  }
}

// Records with a gap and past the chip's end: FFh in the gap, the length
// line with the highest address + 1 and the exceeded warning, the chip's
// part programmed and verified.
TEST_F(Records, GapAndDataAboveTheChip) {
  std::string low = pattern(100, 27), high = pattern(16, 28);
  writefile(file("low.bin"), low);
  writefile(file("high.bin"), high);
  objcopy("binary", "ihex", file("low.bin"), file("low.hex"));
  std::string cmd = "objcopy -I binary -O ihex --change-addresses=0x7F8 " + file("high.bin") +
                    " " + file("high.hex");
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::string first = readfile(file("low.hex"));
  writefile(file("prog.hex"), first.substr(0, first.find(":00000001FF")) + readfile(file("high.hex")));
  std::string expect = low + std::string(0x7F8 - 100, '\xFF') + high.substr(0, 8);
  for (const edition& e : editions) {
    SCOPED_TRACE(e.name);
    use(e);
    writefile(state(), pattern(2048, 29));
    EXPECT_EQ(simple(args("AT89C2051", {file("prog.hex"), "/E", "/W", "/C"})), 0) << last;
    EXPECT_NE(last.find("File length: 2056 bytes"), std::string::npos) << last;
    EXPECT_NE(last.find("File length exceeded"), std::string::npos) << last;
    EXPECT_EQ(last.find("Compare error"), std::string::npos) << last;
    EXPECT_EQ(readfile(state()), expect);
    expectclean();
  }
}

// Every byte of the chip in the dump; objcopy and a verify run read it
// back equal. Appending puts the second dump after the first.
TEST_F(Records, ReadToHexAndS19) {
  for (const edition& e : editions) {
    use(e);
    std::string chip = pattern(2048, 22);
    for (const char* name : {"dump.hex", "dump.s19"}) {
      SCOPED_TRACE(std::string(e.name) + " " + name);
      const char* bfd = std::string(name).find(".hex") != std::string::npos ? "ihex" : "srec";
      writefile(state(), chip);
      EXPECT_EQ(simple(args("AT89C2051", {file(name), "/R"})), 0) << last;
      objcopy(bfd, "binary", file(name), file("back.bin"));
      EXPECT_EQ(readfile(file("back.bin")), chip);
      EXPECT_EQ(simple(args("AT89C2051", {file(name), "/C"})), 0) << last;
      EXPECT_NE(last.find("Comparing"), std::string::npos) << last;
      EXPECT_EQ(last.find("Compare error"), std::string::npos) << last;

      std::string second = pattern(2048, 23);
      writefile(state(), second);
      EXPECT_EQ(simple(args("AT89C2051", {file(name), "/R"}), "a"), 0) << last;
      objcopy(bfd, "binary", file(name), file("back.bin"));
      EXPECT_EQ(readfile(file("back.bin")), chip + second);
      ::remove(file(name).c_str());
      expectclean();
    }
  }
}

// Each kind of bad file: code 3, the reading error, one line on standard
// error with the name and line, and the chip as it was, never erased.
TEST_F(Records, BadFilesTouchNothing) {
  std::string image = pattern(64, 24);
  writefile(file("good.bin"), image);
  objcopy("binary", "ihex", file("good.bin"), file("good.hex"));
  objcopy("binary", "srec", file("good.bin"), file("good.s19"));
  std::string hex = readfile(file("good.hex"));
  std::string srec = readfile(file("good.s19"));
  // objcopy ends its lines with CR LF: the checksum's last digit, changed.
  auto other = [](char& digit) { digit = digit == '0' ? '1' : '0'; };
  std::string badsum = hex;
  other(badsum[hex.find('\n') - 2]);
  std::string noend = hex.substr(0, hex.find(":00000001FF"));
  std::string s19sum = srec;
  std::size_t s1 = srec.find("\nS1") + 1;
  other(s19sum[srec.find('\n', s1) - 2]);
  struct badcase {
    const char* name;
    std::string bytes;
    std::vector<std::string> extra;
    const char* says;       // on standard error after "NAME: "
  } cases[] = {
    {"sum.hex", badsum, {}, "line 1: checksum mismatch"},
    {"noend.hex", noend, {}, "line 4: no end-of-file record"},
    {"garbage.hex", "MOV A,#1\n" + hex, {}, "line 1: ignoring garbage lines"},
    {"raw.hex", pattern(2048, 25), {}, "(the file looks binary: for a raw image give --format=raw)"},
    {"sum.s19", s19sum, {}, "line 2: checksum mismatch"},
    {"forced.bin", hex.substr(0, hex.find('\n') + 1), {"--format=ihex"}, "line 1: no end-of-file record"},
    {"joined.hex", hex + hex, {}, "line 6: data after the end-of-file record"},
  };
  std::string chip = pattern(2048, 26);
  for (const edition& e : editions) {
    for (const badcase& c : cases) {
      SCOPED_TRACE(std::string(e.name) + " " + c.name);
      writefile(state(), chip);
      writefile(file(c.name), c.bytes);
      std::vector<std::string> a = args("AT89C2051", {file(c.name), "/E", "/W", "/C"}, c.extra);
      piperesult r = runpiped(e.path, a, std::string("  "));
      EXPECT_EQ(r.code, 3) << r.out << r.err;
      EXPECT_NE(r.out.find("File reading error"), std::string::npos) << r.out;
      EXPECT_EQ(r.out.find("Erasing"), std::string::npos) << r.out;
      std::string line = std::string(e.name) + ": " + file(c.name) + ": ";
      EXPECT_EQ(r.err.rfind(line, 0), 0u) << r.err;
      EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
      EXPECT_EQ(readfile(state()), chip);
      simreport rep = report();
      EXPECT_EQ(rep.num("busypolls"), 0) << rep.text;
      EXPECT_EQ(rep.text.find("PROG"), std::string::npos) << rep.text;
      expectclean();
    }
  }
}

// veltro-eprom on a simulated 27C512: an objcopy HEX file with gaps, one
// block across the top address line and one ending on the last byte,
// written and verified with FFh in the gaps; /R to .hex and .s19 that
// objcopy reads back as the whole EPROM; a bad file stops the run before
// the erased test.
TEST_F(Records, EpromImagesOnThe27C512) {
  use(editions[1]);
  struct block {
    unsigned base;
    std::size_t size;
  } blocks[] = {{0, 300}, {0x7F80, 0x100}, {0xFFF0, 16}};
  std::string text, expect(65536, '\xFF');
  unsigned seed = 40;
  for (const block& b : blocks) {
    std::string bytes = pattern(b.size, seed++);
    expect.replace(b.base, b.size, bytes);
    writefile(file("part.bin"), bytes);
    std::string cmd = "objcopy -I binary -O ihex --change-addresses=" + std::to_string(b.base) +
                      " " + file("part.bin") + " " + file("part.hex");
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::string part = readfile(file("part.hex"));
    // One start address (03) and end record, the last part's.
    if (&b != &blocks[2]) part.erase(std::min(part.find(":04000003"), part.find(":00000001FF")));
    text += part;
  }
  writefile(file("prog.hex"), text);
  ::remove(state().c_str());
  EXPECT_EQ(simple(args("27C512", {file("prog.hex"), "/E", "/W", "/C", "/D512"}, {"--sim-erased"})),
            0)
      << last;
  EXPECT_NE(last.find("File length: 65536 bytes"), std::string::npos) << last;
  EXPECT_NE(last.find("Comparing"), std::string::npos) << last;
  EXPECT_EQ(last.find("error"), std::string::npos) << last;
  EXPECT_EQ(readfile(state()), expect);
  expectclean();

  for (const char* name : {"dump.hex", "dump.s19"}) {
    SCOPED_TRACE(name);
    const char* bfd = std::string(name).find(".hex") != std::string::npos ? "ihex" : "srec";
    EXPECT_EQ(simple(args("27C512", {file(name), "/R", "/D512"})), 0) << last;
    objcopy(bfd, "binary", file(name), file("back.bin"));
    EXPECT_EQ(readfile(file("back.bin")), expect);
    expectclean();
  }

  std::string chip = pattern(65536, 45);
  writefile(state(), chip);
  writefile(file("bad.hex"), text.substr(0, text.rfind(":00000001FF")));
  piperesult r = runpiped(program, args("27C512", {file("bad.hex"), "/E", "/W", "/C", "/D512"}),
                          std::string("  "));
  EXPECT_EQ(r.code, 3) << r.out << r.err;
  EXPECT_NE(r.out.find("File reading error"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Test >FF<"), std::string::npos) << r.out;
  EXPECT_EQ(r.err.rfind("veltro-eprom: " + file("bad.hex") + ": line ", 0), 0u) << r.err;
  EXPECT_EQ(readfile(state()), chip);
  expectclean();
}

}  // namespace
