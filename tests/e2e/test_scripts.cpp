// The three programs as a script or a production line uses them: a
// failed chip never ends with 0, a file that cannot be read never costs
// the chip its contents.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "simcheck.h"

using namespace e2e;

namespace {

bool has(const std::string& text, const std::string& what) {
  return text.find(what) != std::string::npos;
}

// One program and the part and switches it runs with.
struct edition {
  const char* program;
  const char* chip;
  std::vector<std::string> dos;  // after the file name
  const char* firststep;         // the first text of a chip operation
};

const edition editions[] = {
    {VELTRO_BIN, "AT89C2051", {"/E", "/W", "/C"}, "Erasing"},
    {VELTRO_EPROM_BIN, "27C64", {"/E", "/W", "/C", "/D64"}, "Test >FF<"},
    {KANDIP_BIN, "AT89C2051", {"/E", "/W", "/C"}, "Erasing"},
};

class Scripts : public simrun {};

// A mistyped or empty raw image stops the run before the chip is touched:
// the same message and code as before, and the chip keeps what it held.
TEST_F(Scripts, UnreadableRawImageLeavesTheChipAsItWas) {
  writefile(file("empty.bin"), "");
  struct {
    const char* name;
    const char* message;
  } files[] = {{"missing.bin", "for reading"}, {"empty.bin", "File reading error"}};
  for (const edition& e : editions) {
    for (const auto& f : files) {
      SCOPED_TRACE(std::string(e.program) + " " + f.name);
      const std::string chip = pattern(e.chip[0] == '2' ? 8192 : 2048, 9);
      writefile(state(), chip);
      std::vector<std::string> dos = {file(f.name)};
      dos.insert(dos.end(), e.dos.begin(), e.dos.end());
      ptyrun p(e.program, args(e.chip, dos));
      ASSERT_TRUE(p.waitfor("Insert IC"));
      p.send(" ");
      ASSERT_TRUE(p.waitfor(f.message)) << p.text();
      ASSERT_TRUE(p.waitfor("Remove IC and press space ...")) << p.text();
      p.send(" ");
      EXPECT_EQ(p.finish(), 3) << p.text();
      const std::string t = p.text();
      if (f.name == std::string("missing.bin")) {
        EXPECT_TRUE(has(t, "Error in open '" + file(f.name) + "' for reading")) << t;
      }
      EXPECT_FALSE(has(t, e.firststep)) << t;
      EXPECT_EQ(readfile(state()), chip);
      expectclean();
    }
  }
}

}  // namespace

namespace {

// The last line of standard error.
std::string lastline(const std::string& err) {
  std::string t = err;
  while (!t.empty() && t.back() == '\n') t.pop_back();
  return t.substr(t.rfind('\n') + 1);
}

// --batch on a good and on a bad chip in every program: no key is read
// (the ESC bytes on standard input would stop a run that read them), no
// progress line and no escape sequence is written, and the run ends with
// its result line and the same code as without --batch.
TEST_F(Scripts, BatchRunEndsWithItsResultLine) {
  writefile(file("zero.bin"), std::string(256, '\0'));
  const struct {
    const char* program;
    const char* chip;
    std::vector<std::string> dos;
    std::vector<std::string> machine;
    int code;
    const char* line;
  } cases[] = {
      {VELTRO_BIN, "AT89C2051", {"/E", "/W", "/C", "/W2"}, {}, 0,
       "veltro: ok AT89C2051 erased, 256 bytes written, verified, lock bits 1, 2 written"},
      {VELTRO_BIN, "AT89C2051", {"/E", "/W", "/C", "/A3"}, {"--sim-fault=stuck=16:1"}, 5,
       "veltro: failed AT89C2051 compare at 0010h (1 difference)"},
      {VELTRO_EPROM_BIN, "27C64", {"/E", "/W", "/C", "/D64"}, {"--sim-erased"}, 0,
       "veltro-eprom: ok 27C64 blank, 256 bytes written, verified"},
      {VELTRO_EPROM_BIN, "27C64", {"/E", "/W", "/C", "/D64"},
       {"--sim-erased", "--sim-fault=stuck=16:1"}, 5,
       "veltro-eprom: failed 27C64 write at 0010h (00h programmed, 01h read back)"},
      {KANDIP_BIN, "AT89C2051", {"/E", "/W", "/C", "/S"}, {}, 0,
       "kandip: ok AT89C2051 erased, 256 bytes written, verified, signature 1Eh 21h FFh"},
      {KANDIP_BIN, "AT89C2051", {"/E", "/W", "/C"}, {"--sim-fault=stuck=16:1"}, 5,
       "kandip: failed AT89C2051 compare at 0010h (1 difference)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    ::remove(state().c_str());
    std::vector<std::string> dos = {file("zero.bin")};
    dos.insert(dos.end(), c.dos.begin(), c.dos.end());
    std::vector<std::string> machine = c.machine;
    machine.push_back("--batch");
    const piperesult r = runpiped(c.program, args(c.chip, dos, machine), "\x1b\x1b\x1b");
    EXPECT_EQ(r.code, c.code) << r.out << r.err;
    EXPECT_EQ(lastline(r.err), c.line) << r.err;
    EXPECT_TRUE(has(r.out, "READY.")) << r.out;
    for (std::size_t at = 0; (at = r.out.find("Address: ", at)) != std::string::npos; ++at)
      EXPECT_EQ(r.out.compare(at + 14, 14, ":   Expected: "), 0) << "a progress line\n" << r.out;
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
    expectclean();
  }
}

// The questions in batch: the type check answered no (a y waiting on the
// input is not read), an existing output file refused unless /U. Each
// refusal names its reason in the result line.
TEST_F(Scripts, BatchAnswersNo) {
  writefile(file("old.bin"), "old");
  {
    const piperesult r =
        runpiped(VELTRO_BIN, args("AT89C4051", {"/E", "/D2", "--batch"}), std::string("yy"));
    EXPECT_EQ(r.code, 1) << r.out << r.err;
    EXPECT_TRUE(has(r.out, "TERMINATED")) << r.out;
    EXPECT_FALSE(has(r.out, "Erasing")) << r.out;
    EXPECT_EQ(lastline(r.err),
              "veltro: failed AT89C2051 type mismatch: found 1Eh 41h FFh (AT89C4051), expected "
              "1Eh 21h FFh (AT89C1051 or AT89C2051)")
        << r.err;
  }
  ::remove(state().c_str());
  for (bool overwrite : {false, true}) {
    SCOPED_TRACE(overwrite);
    std::vector<std::string> dos = {file("old.bin"), "/R", "--batch"};
    if (overwrite) dos.push_back("/U");
    const piperesult r = runpiped(VELTRO_BIN, args("AT89C2051", dos), std::string("oo"));
    EXPECT_EQ(r.code, overwrite ? 0 : 1) << r.out << r.err;
    EXPECT_EQ(readfile(file("old.bin")).size(), overwrite ? 2048u : 3u);
    if (overwrite)
      EXPECT_EQ(lastline(r.err), "veltro: ok AT89C2051 2048 bytes read into " + file("old.bin"));
    else
      EXPECT_EQ(lastline(r.err),
                "veltro: failed AT89C2051 '" + file("old.bin") + "' exists (/U overwrites it)");
  }
}

// Without --batch and with the output no terminal, each pass leaves its
// last progress line only: the write, the read and the compare of a 55.
TEST_F(Scripts, RedirectedOutputHasTheLastProgressLineOfEachPass) {
  const piperesult r =
      runpiped(VELTRO_BIN, args("AT89C55", {"/G1", "/W", "/C", "/D7"}), std::string("  "));
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  std::size_t lines = 0;
  for (std::size_t at = 0; (at = r.out.find("Address: ", at)) != std::string::npos; ++at) {
    EXPECT_EQ(r.out.compare(at, 14, "Address: 4FFFh"), 0) << r.out;
    ++lines;
  }
  EXPECT_EQ(lines, 3u) << r.out;
  EXPECT_LT(r.out.size(), 1000u);
  EXPECT_TRUE(has(r.out, "READY.")) << r.out;
}

// NO_COLOR (any value, even empty) and TERM=dumb: no escape sequence on a
// terminal, as when the output is redirected; the texts stay.
TEST_F(Scripts, NoColourOnRequest) {
  for (const char* env : {"NO_COLOR=1", "NO_COLOR=", "TERM=dumb"}) {
    SCOPED_TRACE(env);
    options o;
    o.env = {env};
    ptyrun p(VELTRO_BIN, args("AT89C2051", {"/S"}), o);
    ASSERT_TRUE(p.waitfor("Insert IC and press space ..."));
    p.send(" ");
    ASSERT_TRUE(p.waitfor("Signature: 01Eh 021h 0FFh")) << p.text();
    ASSERT_TRUE(p.waitfor("READY."));
    p.send(" ");
    EXPECT_EQ(p.finish(), 0);
    EXPECT_EQ(p.raw().find('\x1b'), std::string::npos) << p.raw();
  }
  ptyrun p(VELTRO_BIN, args("AT89C2051", {"/S"}));  // and colours without them
  ASSERT_TRUE(p.waitfor("Insert IC and press space ..."));
  p.send(" ");
  ASSERT_TRUE(p.waitfor("READY."));
  p.send(" ");
  EXPECT_EQ(p.finish(), 0);
  EXPECT_NE(p.raw().find("\x1b[0;92m"), std::string::npos);
}

}  // namespace
