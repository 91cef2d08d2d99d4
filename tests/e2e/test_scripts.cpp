// The three programs as a script or a production line uses them: a
// failed chip never ends with 0, a file that cannot be read never costs
// the chip its contents.
#include <gtest/gtest.h>

#include <cstring>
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
      {VELTRO_BIN, "AT89C2051", {"/E", "/W", "/C", "/A3"}, {"--sim-fault=stuck=10:1"}, 5,
       "veltro: failed AT89C2051 compare at 0010h (1 difference)"},
      {VELTRO_EPROM_BIN, "27C64", {"/E", "/W", "/C", "/D64"}, {"--sim-erased"}, 0,
       "veltro-eprom: ok 27C64 blank, 256 bytes written, verified"},
      {VELTRO_EPROM_BIN, "27C64", {"/E", "/W", "/C", "/D64"},
       {"--sim-erased", "--sim-fault=stuck=10:1"}, 5,
       "veltro-eprom: failed 27C64 write at 0010h (00h programmed, 01h read back)"},
      {KANDIP_BIN, "AT89C2051", {"/E", "/W", "/C", "/S"}, {}, 0,
       "kandip: ok AT89C2051 erased, 256 bytes written, verified, signature 1Eh 21h FFh"},
      {KANDIP_BIN, "AT89C2051", {"/E", "/W", "/C"}, {"--sim-fault=stuck=10:1"}, 5,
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

namespace {

// Every refusal that shows the usage screen says on standard error which
// argument it was and why; the screen and the code stay as they were.
TEST_F(Scripts, RefusalNamesTheArgumentAndTheReason) {
  const std::string longname(84, 'n');
  const struct {
    const char* program;
    std::vector<std::string> dos;
    std::string line;
  } cases[] = {
      {VELTRO_BIN, {"/K9"}, "veltro: '/K9': unknown switch"},
      {VELTRO_BIN, {"a.bin", "b.bin"}, "veltro: 'b.bin': a second file name"},
      {VELTRO_BIN, {longname}, "veltro: name of 84 characters; at most 79"},
      {VELTRO_BIN, {"/D9"}, "veltro: '/D9': no such device in this edition"},
      {VELTRO_BIN, {"/E-1"}, "veltro: '/E-1': negative number"},
      {VELTRO_EPROM_BIN, {"/O"}, "veltro-eprom: '/O': unknown switch"},
      {VELTRO_EPROM_BIN, {"/D4051"}, "veltro-eprom: '/D4051': no such device in this edition"},
      {KANDIP_BIN, {"/W3"}, "kandip: '/W3': lock bits are /W1 and /W2"},
      {KANDIP_BIN, {"/P5"}, "kandip: '/P5': the port is LPT1 to LPT4 (/P1 to /P4)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const piperesult r = runpiped(c.program, args("AT89C2051", c.dos));
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, c.line + "\n");
    EXPECT_TRUE(has(r.out, "Command line:")) << r.out;
  }
}

// No parallel port at all on the real PC: after the specified text, the
// fix on standard error. On the simulator, ports or not, no such hint.
TEST_F(Scripts, NoPortAtAllGivesTheFix) {
  const std::string hint =
      "veltro: no parallel port: load parport_pc and ppdev (sudo modprobe parport_pc ppdev), "
      "or try the simulator with --sim\n";
  {
    const piperesult r = runpiped(VELTRO_BIN, args("AT89C2051", {"/E"}, {"--sim-ports=empty"}));
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(has(r.out, "Cann't find LPT port with programmer !  Abort...")) << r.out;
    EXPECT_FALSE(has(r.err, "modprobe")) << r.err;
  }
  if (exists("/dev/parport0") || exists("/dev/parport1") || exists("/dev/parport2") ||
      exists("/dev/parport3"))
    GTEST_SKIP() << "this machine has a parallel port";
  for (const char* program : {VELTRO_BIN, KANDIP_BIN}) {
    SCOPED_TRACE(program);
    const piperesult r = runpiped(program, {"/E"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(has(r.out, "Cann't find LPT port with programmer !  Abort...")) << r.out;
    std::string want = hint;
    if (program == std::string(KANDIP_BIN)) want.replace(0, 6, "kandip");
    EXPECT_TRUE(has(r.err, want)) << r.err;
  }
}

// The type mismatch: after the answer, what the socket gave and what the
// row expects; an empty socket is named as such.
TEST_F(Scripts, TypeMismatchSaysWhatWasFoundAndExpected) {
  const struct {
    const char* chip;
    const char* answer;
    int code;
    const char* line;
  } cases[] = {
      {"AT89C4051", "n ", 1,
       "veltro: found 1Eh 41h FFh (AT89C4051), expected 1Eh 21h FFh (AT89C1051 or AT89C2051)\n"},
      {"AT89C4051", "y ", 0,
       "veltro: found 1Eh 41h FFh (AT89C4051), expected 1Eh 21h FFh (AT89C1051 or AT89C2051)\n"},
      {"none", "n ", 1, "veltro: no answer: is the socket empty?\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.chip) + " " + c.answer);
    ::remove(state().c_str());
    const piperesult r = runpiped(VELTRO_BIN, args(c.chip, {"/D2"}), " " + std::string(c.answer));
    EXPECT_EQ(r.code, c.code) << r.out << r.err;
    EXPECT_TRUE(has(r.out, "Type of device doesn't match, continue anyway (Y/N) ?")) << r.out;
    EXPECT_EQ(r.err, c.line);
  }
}

// A HEX or S-record file under another name is read as such, with one line
// saying so; --format=raw keeps it raw, and programs its ASCII text.
TEST_F(Scripts, RecordFileUnderAnotherNameIsReadAsSuch) {
  const struct {
    const char* program;
    const char* text;
    const char* format;
  } cases[] = {{VELTRO_BIN, ":0400000001020304F2\n:00000001FF\n", "Intel HEX"},
               {KANDIP_BIN, "S107000001020304EE\nS9030000FC\n", "S-records"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    writefile(file("prog.txt"), c.text);
    for (bool raw : {false, true}) {
      SCOPED_TRACE(raw);
      ::remove(state().c_str());
      std::vector<std::string> machine = {"--batch"};
      if (raw) machine.push_back("--format=raw");
      const piperesult r =
          runpiped(c.program, args("AT89C2051", {file("prog.txt"), "/E", "/W", "/C"}, machine));
      EXPECT_EQ(r.code, 0) << r.out << r.err;
      const std::string said = file("prog.txt") + ": read as " + c.format;
      EXPECT_EQ(has(r.err, said), !raw) << r.err;
      const std::string chip = readfile(state());
      if (raw)
        EXPECT_EQ(chip.substr(0, std::strlen(c.text)), c.text);
      else
        EXPECT_EQ(chip.substr(0, 5), std::string("\x01\x02\x03\x04\xFF"));
    }
  }
}

// --list: every part, one a line; --sim-chip in any case, and a value as
// the next argument; a DOS switch written -s is still a DOS switch;
// --help neither rings nor waits.
TEST_F(Scripts, ListCaseAndLongOptionValues) {
  const piperesult v = runpiped(VELTRO_BIN, {"--list"});
  EXPECT_EQ(v.code, 0);
  EXPECT_EQ(v.out,
            "AT89C1051 /D1051 1024 12V\nAT89C2051 /D2051 2048 12V\nAT89C51 /D51 4096 12V\n"
            "AT89C52 /D52 8192 12V\nAT89C51-5 /D515 4096 5V\nAT89C52-5 /D525 8192 5V\n"
            "AT89C55 /D55 20480 12V\nAT89C55-5 /D555 20480 5V\nAT89C4051 /D4051 4096 12V\n");
  const piperesult e = runpiped(VELTRO_EPROM_BIN, {"--list"});
  EXPECT_TRUE(has(e.out, "AT89C51-5 /D5 4096 5V\n")) << e.out;
  EXPECT_TRUE(has(e.out, "27C512 /D512 65536 12.5V\n")) << e.out;
  EXPECT_TRUE(has(e.out, "2716 /D16 2048 external\n")) << e.out;
  EXPECT_FALSE(has(e.out, "AT89C4051")) << e.out;
  const piperesult k = runpiped(KANDIP_BIN, {"--list"});
  EXPECT_EQ(k.out, "AT89C2051 - 2048 12V\nAT89C1051 /1 1024 12V\n");

  std::vector<std::string> a = {"--sim", "--sim-time", "virtual", "--sim-state",
                                state(), "--sim-chip", "at89c4051", "-s", "/D4051", "--batch"};
  const piperesult r = runpiped(VELTRO_BIN, a);
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_TRUE(has(r.out, "Signature: 01Eh 041h 0FFh")) << r.out;
  EXPECT_EQ(r.err, "veltro: ok AT89C4051 signature 1Eh 41h FFh\n");

  for (const char* program : {VELTRO_BIN, VELTRO_EPROM_BIN, KANDIP_BIN}) {
    SCOPED_TRACE(program);
    const piperesult h = runpiped(program, {"--help"});
    EXPECT_EQ(h.code, 0);
    EXPECT_TRUE(has(h.out, "Command line:")) << h.out;
    EXPECT_EQ(h.out.find('\a'), std::string::npos) << h.out;
    EXPECT_FALSE(has(h.out, "Press")) << h.out;
  }
  const piperesult bad = runpiped(VELTRO_BIN, {"--sim-chip"});
  EXPECT_EQ(bad.code, 1);
  EXPECT_EQ(bad.err, "veltro: option '--sim-chip' needs a value\n");
  const piperesult batch = runpiped(VELTRO_BIN, {"--sim-tim=bad", "--batch"});
  EXPECT_EQ(batch.code, 1);
  EXPECT_EQ(batch.err,
            "veltro: --sim-time: 'bad' is neither real nor virtual\n"
            "veltro: failed --sim-time: 'bad' is neither real nor virtual\n");
}

}  // namespace
