// Whole runs of kandip on the simulated small board, answered at its
// prompts as a person would: the screen, the return code, what the chip
// holds and what the simulator saw at its pins (socket off at every end).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "harness.h"
#include "simcheck.h"

using namespace e2e;

namespace {

const std::string kandip = KANDIP_BIN;

std::string ff(std::size_t n) { return std::string(n, '\xFF'); }

bool has(const std::string& text, const std::string& what) {
  return text.find(what) != std::string::npos;
}

// The colour sequence in force where text first appears in the raw output.
std::string sgrbefore(const std::string& raw, const std::string& text) {
  const std::size_t at = raw.find(text);
  if (at == std::string::npos) return "(no " + text + ")";
  const std::size_t esc = raw.rfind("\x1b[", at);
  if (esc == std::string::npos) return "(none)";
  return raw.substr(esc, raw.find('m', esc) + 1 - esc);
}

const std::string lightgrey = "\x1b[0;37m", lightred = "\x1b[0;91m", lightgreen = "\x1b[0;92m",
                  white = "\x1b[0;97m", blinkgrey = "\x1b[0;37;5m", blinkred = "\x1b[0;91;5m";

class Kandip : public simrun {
 protected:
  // Space at "Insert IC" and at the READY prompt.
  int simple(const std::vector<std::string>& a) {
    ptyrun p(kandip, a);
    EXPECT_TRUE(p.waitfor("Insert IC and press space ...")) << p.text();
    p.send(" ");
    EXPECT_TRUE(p.waitfor("READY.   Remove IC and press space ...")) << p.text();
    p.send(" ");
    const int code = p.finish();
    last = p.text();
    lastraw = p.raw();
    return code;
  }
  // A run that ends before the chip prompt, or at the remove prompt.
  int stopped(const std::vector<std::string>& a, const char* before, const std::string& keys) {
    ptyrun p(kandip, a);
    if (before) {
      EXPECT_TRUE(p.waitfor(before)) << p.text();
      p.send(keys);
    }
    const int code = p.finish();
    last = p.text();
    return code;
  }
  std::vector<std::string> warnings() const { return report().warnings; }
  std::string last, lastraw;
};

// The typical run: erase, a file longer than the chip, write, compare,
// both lock bits, signature. 2048 bytes programmed; no error; the
// warnings are the 1 ms strobes and the Upp hold of erase and lock.
TEST_F(Kandip, TypicalRunWithALongFile) {
  const std::string image = pattern(3000);
  writefile(file("prog.bin"), image);
  EXPECT_EQ(simple(args("AT89C2051", {file("prog.bin"), "/E", "/W", "/C", "/W2", "/S"})), 0)
      << last;
  for (const char* line :
       {"Kandip Programmer V 1.5               Port: LPT1  (378h)", "Erasing",
        "File length: 3000 bytes", "File length exceeded \xC2\xB5P EEPROM !",
        "Writing - programming", "Reading              ", "Comparing            ",
        "Address: 07FFh", "Writing LOCK 2", "Reading signature",
        "Signature: 01Eh 021h 0FFh"})
    EXPECT_TRUE(has(last, line)) << line << "\n" << last;
  EXPECT_FALSE(has(last, "Compare error")) << last;
  EXPECT_FALSE(has(last, "Writing LOCK 1")) << last;
  // The colours of the original: white banner, yellow erase, magenta
  // length, blinking light red for the exceeded length, light magenta
  // writing and locking, light cyan reading, light blue signature, light
  // green READY.
  const std::pair<const char*, const char*> colours[] = {
      {"\x1b[0;97m", "Kandip Programmer V "}, {"\x1b[0;93m", "Erasing"},
      {"\x1b[0;35m", "File length: 3000"}, {"\x1b[0;91;5m", "File length exceeded"},
      {"\x1b[0;95m", "Writing - programming"}, {"\x1b[0;96m", "Reading              "},
      {"\x1b[0;95m", "Writing LOCK 2"}, {"\x1b[0;94m", "Reading signature"},
      {"\x1b[0;92m", "READY."}};
  for (const auto& [sgr, text] : colours) {
    const std::size_t at = lastraw.find(text);
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_EQ(lastraw.substr(lastraw.rfind("\x1b[", at), std::string(sgr).size()), sgr) << text;
  }
  EXPECT_EQ(readfile(state()), image.substr(0, 2048));
  EXPECT_EQ(lockline(), "lock=1,2");
  expectclean();
  const simreport r = report();
  EXPECT_EQ(r.get("led"), "on");
  EXPECT_EQ(r.num("warnings"), 2048 + 2 + 3) << r.text;
  for (const std::string& w : r.warnings)
    EXPECT_TRUE(has(w, "PROG pulse of 100") || has(w, "Upp hold of 3.0 us")) << w;
  EXPECT_GE(r.num("busypolls"), 2048) << r.text;
  // Never silenced: the exceeded sweep (5 x 16 tones) and two beeps.
  EXPECT_EQ(r.num("tones"), 5 * 16 + 2) << r.text;
}

// A file of 64 KiB and more: the length line shows its whole size, not
// the low 16 bits of it; the first 2048 bytes are written.
TEST_F(Kandip, LengthLineOfAVeryLongFile) {
  const std::string image = pattern(70000);
  writefile(file("big.bin"), image);
  EXPECT_EQ(simple(args("AT89C2051", {file("big.bin"), "/W"})), 0) << last;
  EXPECT_TRUE(has(last, "File length: 70000 bytes")) << last;
  EXPECT_TRUE(has(last, "File length exceeded \xC2\xB5P EEPROM !")) << last;
  EXPECT_EQ(readfile(state()), image.substr(0, 2048));
  expectclean();
}

TEST_F(Kandip, EmptyOrMissingFile) {
  writefile(file("empty.bin"), "");
  struct row {
    const char* name;
    const char* op;
    const char* message;
  } rows[] = {{"empty.bin", "/W", "File reading error"},
              {"empty.bin", "/C", "File reading error"},
              {"missing.bin", "/W", "Error in open '"}};
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.name) + r.op);
    ptyrun p(kandip, args("AT89C2051", {file(r.name), r.op}));
    ASSERT_TRUE(p.waitfor("Insert IC"));
    p.send(" ");
    ASSERT_TRUE(p.waitfor(r.message)) << p.text();
    ASSERT_TRUE(p.waitfor("Remove IC and press space ...")) << p.text();
    p.send(" ");
    EXPECT_EQ(p.finish(), 3) << p.text();
    expectclean();
    EXPECT_EQ(report().get("led"), "on");
  }
}

// No file name for /R, and a folder given as the file: the open errors
// on standard output, code 3, no overwrite question about a folder.
TEST_F(Kandip, NamesThatOpenNoFile) {
  const std::string folder = dir.path();
  struct row {
    std::string name;
    const char* op;
    std::string message;
  } rows[] = {{"", "/R", "\r\nError in open '' for writing\a\r\n"},
              {folder, "/R", "\r\nError in open '" + folder + "' for writing\a\r\n"},
              {folder, "/W", "\r\n\aError in open '" + folder + "' for reading\a\r\n"},
              {folder, "/C", "\r\n\aError in open '" + folder + "' for reading\a\r\n"}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.name + r.op);
    std::vector<std::string> dos = {r.op};
    if (!r.name.empty()) dos.insert(dos.begin(), r.name);
    ptyrun p(kandip, args("AT89C2051", dos));
    ASSERT_TRUE(p.waitfor("Insert IC"));
    p.send(" ");
    ASSERT_TRUE(p.waitfor(r.message)) << p.text();
    ASSERT_TRUE(p.waitfor("Remove IC and press space ...")) << p.text();
    p.send(" ");
    EXPECT_EQ(p.finish(), 3) << p.text();
    EXPECT_FALSE(has(p.text(), "already exists")) << p.text();
    EXPECT_FALSE(has(p.text(), "File writing error")) << p.text();
    EXPECT_FALSE(has(p.text(), "File reading error")) << p.text();
    EXPECT_EQ(report().get("ucc"), "0");
    EXPECT_EQ(report().get("upp"), "off");
    expectclean();
  }
}

// A FIFO has no size: no length line, and only the bytes that came
// through it are written, not FFh after them up to the chip's end.
TEST_F(Kandip, WriteFromAFifo) {
  const std::string fifo = file("in.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string image = pattern(100, 4);
  // The writer waits for the program to open the FIFO, at most a minute.
  std::thread writer([&] {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int fd;
    while ((fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK)) < 0 && errno == ENXIO &&
           std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (fd < 0) return;
    ::fcntl(fd, F_SETFL, 0);
    EXPECT_EQ(::write(fd, image.data(), image.size()), static_cast<ssize_t>(image.size()));
    ::close(fd);
  });
  const int code = simple(args("AT89C2051", {fifo, "/W"}));
  writer.join();
  EXPECT_EQ(code, 0) << last;
  EXPECT_FALSE(has(last, "File length")) << last;
  EXPECT_TRUE(has(last, "Address: 0063h")) << last;
  EXPECT_FALSE(has(last, "Address: 0064h")) << last;
  EXPECT_EQ(readfile(state()).substr(0, 100), image);
  expectclean();
}

// The stuck bit's address is hex, as the compare shows it: stuck=10 is
// the byte at 0010h.
TEST_F(Kandip, StuckBitAtAHexAddress) {
  writefile(file("zero.bin"), std::string(32, '\0'));
  ptyrun p(kandip, args("AT89C2051", {file("zero.bin"), "/E", "/W", "/C"},
                        {"--sim-fault=stuck=10:01"}));
  ASSERT_TRUE(p.waitfor("Insert IC"));
  p.send(" ");
  ASSERT_TRUE(p.waitfor("Address: 0010h:   Expected: 00h Found: 01h")) << p.text();
  ASSERT_TRUE(p.waitfor("Any key...")) << p.text();
  p.send(" ");
  ASSERT_TRUE(p.waitfor("Compare error !!!")) << p.text();
  ASSERT_TRUE(p.waitfor("READY.")) << p.text();
  p.send(" ");
  EXPECT_EQ(p.finish(), 5) << p.text();   // a verify difference remained
  const std::string t = p.text();
  EXPECT_EQ(t.find("Expected:"), t.rfind("Expected:")) << "only 0010h differs\n" << t;
  EXPECT_EQ(readfile(state())[0x10], '\x01');
  expectclean();
}

// /C alone reads as many bytes as the file holds; with /1 and a file of
// the default length the whole 2048 are read from the 1 KB chip.
TEST_F(Kandip, CompareTakesItsLengthFromTheFile) {
  writefile(file("short.bin"), ff(100));
  EXPECT_EQ(simple(args("AT89C2051", {file("short.bin"), "/C"})), 0) << last;
  EXPECT_TRUE(has(last, "File length: 100 bytes")) << last;
  EXPECT_TRUE(has(last, "Address: 0063h")) << last;
  EXPECT_FALSE(has(last, "Address: 0064h")) << last;
  EXPECT_FALSE(has(last, "Compare error")) << last;
  expectclean();

  writefile(file("long.bin"), ff(2048));
  ::remove(state().c_str());
  ::remove(meta().c_str());
  EXPECT_EQ(simple(args("AT89C1051", {file("long.bin"), "/C", "/1"})), 0) << last;
  EXPECT_TRUE(has(last, "Lenght set to 1024")) << last;
  EXPECT_FALSE(has(last, "File length:")) << last;
  EXPECT_TRUE(has(last, "Address: 07FFh")) << last;
  EXPECT_FALSE(has(last, "Compare error")) << last;
  expectclean();
}

// A chip that verifies with /A3: one cycle, no repeat (a repeat without a
// compare error would cost the chip erase and write cycles).
TEST_F(Kandip, NoRepeatWhenTheChipVerifies) {
  const std::string image = pattern(200, 5);
  writefile(file("prog.bin"), image);
  EXPECT_EQ(simple(args("AT89C2051", {file("prog.bin"), "/E", "/W", "/C", "/A3"})), 0) << last;
  EXPECT_EQ(last.find("Erasing"), last.rfind("Erasing")) << last;
  EXPECT_NE(last.find("Erasing"), std::string::npos) << last;
  EXPECT_NE(last.find("Comparing"), std::string::npos) << last;
  for (const char* absent : {"Repeating", "Compare error"})
    EXPECT_EQ(last.find(absent), std::string::npos) << absent << "\n" << last;
  EXPECT_EQ(readfile(state()), image + ff(2048 - 200));
  expectclean();
}

// A chip that never verifies (a bit stuck at 1) with /A3: three cycles;
// the first two stop at the first mismatch, the last one waits for a key
// there and lists to the end.
TEST_F(Kandip, RepeatsWhileTheChipDoesNotVerify) {
  writefile(file("zero.bin"), std::string(16, '\0'));
  ptyrun p(kandip, args("AT89C2051", {file("zero.bin"), "/E", "/W", "/C", "/A3"},
                        {"--sim-fault=stuck=0x0005:0x01"}));
  ASSERT_TRUE(p.waitfor("Insert IC"));
  p.send(" ");
  ASSERT_TRUE(p.waitfor("Repeating - 2.cycle")) << p.text();
  ASSERT_TRUE(p.waitfor("Repeating - 3.cycle")) << p.text();
  ASSERT_TRUE(p.waitfor("Any key...")) << p.text();
  p.send(" ");
  ASSERT_TRUE(p.waitfor("READY.")) << p.text();
  p.send(" ");
  EXPECT_EQ(p.finish(), 5) << "the last cycle failed\n" << p.text();
  const std::string t = p.text();
  std::size_t mismatches = 0;
  for (std::size_t at = 0; (at = t.find("Address: 0005h:   Expected: 00h Found: 01h", at)) != std::string::npos; ++at)
    ++mismatches;
  EXPECT_EQ(mismatches, 3u) << t;
  EXPECT_FALSE(has(t, "Repeating - 4.cycle")) << t;
  // Only the last cycle's compare goes past the mismatch.
  const std::size_t second = t.find("Repeating - 2.cycle"), third = t.find("Repeating - 3.cycle");
  const std::string cycle1 = t.substr(t.find("Comparing"), second - t.find("Comparing"));
  const std::string cycle2 = t.substr(t.find("Comparing", second), third - t.find("Comparing", second));
  const std::string cycle3 = t.substr(t.find("Comparing", third));
  EXPECT_FALSE(has(cycle1, "Address: 0006h")) << cycle1;
  EXPECT_FALSE(has(cycle2, "Address: 0006h")) << cycle2;
  EXPECT_FALSE(has(cycle1 + cycle2, "Any key...")) << t;
  ASSERT_TRUE(has(cycle3, "Any key...")) << cycle3;
  EXPECT_GT(cycle3.find("Any key..."), cycle3.find("Found: 01h")) << cycle3;
  EXPECT_TRUE(has(cycle3, "Address: 000Fh")) << cycle3;
  EXPECT_TRUE(has(t, "Compare error !!!")) << t;
  const std::string raw = p.raw();
  EXPECT_EQ(sgrbefore(raw, "Insert IC"), lightgreen);
  EXPECT_EQ(sgrbefore(raw, ":   Expected: 00h Found: 01h"), lightred);
  EXPECT_EQ(sgrbefore(raw, "Compare error !!!"), blinkred);
  EXPECT_EQ(sgrbefore(raw, "Repeating - 2.cycle"), white);
  EXPECT_EQ(sgrbefore(raw, "Any key..."), lightgrey);
  EXPECT_EQ(sgrbefore(raw, "READY."), lightgreen);
  expectclean();
  // Two short sweeps (62 tones each), the long one twice over (2 x 56),
  // two beeps.
  EXPECT_EQ(report().num("tones"), 2 * 62 + 2 * 56 + 2) << report().text;
}

// The listing of differences and its keys: a key waiting after a
// difference (the first one's "Any key..." answered) holds the listing;
// Esc there, or at the key after it, ends it with "Break"; any other key
// goes on.
TEST_F(Kandip, CompareListingKeys) {
  writefile(file("zero.bin"), std::string(64, '\0'));
  struct row {
    const char* keys;
    bool broken;
  } rows[] = {{"x\x1b", true}, {"xy\x1b", true}, {"xyz", false}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.keys);
    ptyrun p(kandip, args("AT89C2051", {file("zero.bin"), "/C"}));
    ASSERT_TRUE(p.waitfor("Insert IC"));
    p.send(" ");
    ASSERT_TRUE(p.waitfor("Any key...")) << p.text();
    p.send(r.keys);
    ASSERT_TRUE(p.waitfor("Compare error !!!")) << p.text();
    ASSERT_TRUE(p.waitfor("READY.")) << p.text();
    p.send(" ");
    EXPECT_EQ(p.finish(), 5) << p.text();
    const std::string t = p.text();
    EXPECT_EQ(has(t, "Break"), r.broken) << t;
    EXPECT_TRUE(has(t, "Address: 0000h:   Expected: 00h Found: FFh")) << t;
    EXPECT_EQ(has(t, "Address: 0001h:   Expected"), !r.broken) << t;
    EXPECT_EQ(has(t, "Address: 003Fh:   Expected: 00h Found: FFh"), !r.broken) << t;
    expectclean();
  }
}

// Read to a file that exists: overwrite, append, or terminate.
TEST_F(Kandip, ReadToAnExistingFile) {
  const std::string chip = pattern(2048, 9);
  struct answer {
    const char* key;
    int code;
    std::string after;
  } answers[] = {{"o", 0, chip}, {"a", 0, "old" + chip}, {"t", 1, "old"}};
  for (const auto& a : answers) {
    SCOPED_TRACE(a.key);
    writefile(state(), chip);
    writefile(file("out.bin"), "old");
    ptyrun p(kandip, args("AT89C2051", {file("out.bin"), "/R"}));
    ASSERT_TRUE(p.waitfor("Insert IC"));
    p.send(" ");
    ASSERT_TRUE(p.waitfor("already exists. (O)verwrite (A)ppend (T)erminate ? ")) << p.text();
    p.send(a.key);
    ASSERT_TRUE(p.waitfor(a.code ? "Program terminated." : "READY.")) << p.text();
    if (a.code) {
      ASSERT_TRUE(p.waitfor("Remove IC and press space ..."));
    }
    p.send(" ");
    EXPECT_EQ(p.finish(), a.code) << p.text();
    EXPECT_EQ(sgrbefore(p.raw(), "already exists."), white);
    if (a.code) {
      EXPECT_EQ(sgrbefore(p.raw(), "Program terminated."), blinkgrey);
      EXPECT_EQ(sgrbefore(p.raw(), "Remove IC"), lightgreen);
    }
    EXPECT_EQ(readfile(file("out.bin")), a.after);
    expectclean();
  }
}

// A read whose file cannot take the bytes: the writing error, code 3.
TEST_F(Kandip, ReadToAFullDevice) {
  ptyrun p(kandip, args("AT89C2051", {"/dev/full", "/R"}));
  ASSERT_TRUE(p.waitfor("Insert IC"));
  p.send(" ");
  ASSERT_TRUE(p.waitfor("already exists. (O)verwrite (A)ppend (T)erminate ? ")) << p.text();
  p.send("o");
  ASSERT_TRUE(p.waitfor("File writing error")) << p.text();
  ASSERT_TRUE(p.waitfor("Remove IC and press space ...")) << p.text();
  p.send(" ");
  EXPECT_EQ(p.finish(), 3) << p.text();
  expectclean();
}

// Ports: a /P port without a board, a /P port the BIOS does not list,
// no board anywhere, the other edition's board.
TEST_F(Kandip, PortsAndBoards) {
  struct row {
    std::vector<std::string> dos;
    std::vector<std::string> machine;
    const char* line;
    const char* message;
    int code;
  } rows[] = {
      {{"/E", "/P3"}, {"--sim-ports=board,none,empty"}, "Port: LPT3  (3BCh)",
       "HW error, check connecting and power supply.", 3},
      // A board whose read-back is dead: the stop lights its LED.
      {{"/E", "/P1"}, {"--sim-fault=noboard"}, "Port: LPT1  (378h)",
       "HW error, check connecting and power supply.", 3},
      {{"/E", "/P2"}, {"--sim-ports=board"}, "Port: LPT0  (000h)",
       "Cann't find LPT port with programmer !  Abort...", 1},
      // The search leaves the last base it tried.
      {{"/E"}, {"--sim-ports=empty,empty"}, "Port: LPT0  (378h)",
       "Cann't find LPT port with programmer !  Abort...", 1},
      {{"/E"}, {"--sim-ports=main"}, "Port: LPT0  (378h)",
       "Cann't find LPT port with programmer !  Abort...", 1},
      {{"/E"}, {"--sim-ports=main,none,small"}, "Port: LPT3  (3BCh)",
       "Insert IC and press space ...", 2},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.machine[0]);
    ptyrun p(kandip, args("AT89C2051", r.dos, r.machine));
    ASSERT_TRUE(p.waitfor(r.line)) << p.text();
    ASSERT_TRUE(p.waitfor(r.message)) << p.text();
    if (r.code == 2) p.send("\x1b");
    EXPECT_EQ(p.finish(), r.code) << p.text();
    EXPECT_FALSE(has(p.text(), "Remove IC")) << p.text();
    EXPECT_EQ(sgrbefore(p.raw(), r.message), r.code == 2 ? lightgreen : lightred);
    EXPECT_EQ(report().num("errors"), 0) << report().text;
    EXPECT_EQ(report().get("ucc"), "0");
    if (r.machine[0] == "--sim-fault=noboard") {
      EXPECT_EQ(report().get("led"), "on");
    }
  }
}

// veltro's presence test fails on the small board.
TEST_F(Kandip, MainEditionFindsNoBoardOnTheSmallOne) {
  ptyrun p(args("AT89C2051", {"/E", "/D2"}, {"--sim-ports=small"}));
  const int code = p.finish();
  EXPECT_NE(code, 0) << p.text();
  EXPECT_FALSE(has(p.text(), "Insert IC")) << p.text();
}

// Esc at the insert prompt ends at once; Esc during the write switches
// the socket off, says TERMINATED and asks for the chip.
TEST_F(Kandip, EscapeEndsTheRun) {
  EXPECT_EQ(stopped(args("AT89C2051", {"/E"}), "Insert IC and press space ...", "\x1b"), 2) << last;
  EXPECT_FALSE(has(last, "Erasing"));
  EXPECT_EQ(report().get("led"), "on");
  expectclean();

  writefile(file("p.bin"), pattern(64));
  ptyrun p(kandip, args("AT89C2051", {file("p.bin"), "/W"}, {"--sim-fault=neverready"}));
  ASSERT_TRUE(p.waitfor("Insert IC"));
  p.send(" ");
  ASSERT_TRUE(p.waitfor("Address: 0000h"));
  p.send("\x1b");
  ASSERT_TRUE(p.waitfor("TERMINATED")) << p.text();
  ASSERT_TRUE(p.waitfor("Remove IC and press space ...")) << p.text();
  p.send(" ");
  EXPECT_EQ(p.finish(), 2) << p.text();
  EXPECT_EQ(sgrbefore(p.raw(), "TERMINATED"), blinkgrey);
  expectclean();
  EXPECT_EQ(report().get("led"), "on");
}

// Ctrl-C, SIGTERM, SIGHUP, SIGQUIT and the other ending signals while
// the write waits for READY: socket off, terminal restored, no prompt,
// 128 + the signal.
TEST_F(Kandip, SignalsSwitchTheSocketOff) {
  writefile(file("p.bin"), pattern(32));
  for (int signo : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1}) {
    SCOPED_TRACE(signo);
    ptyrun p(kandip, args("AT89C2051", {file("p.bin"), "/W"}, {"--sim-fault=neverready"}));
    ASSERT_TRUE(p.waitfor("Insert IC"));
    p.send(" ");
    ASSERT_TRUE(p.waitfor("Address: 0000h"));
    if (signo == SIGINT) p.send("\x03");
    else p.signal(signo);
    EXPECT_EQ(p.finish(), 128 + signo) << p.text();
    EXPECT_FALSE(has(p.text(), "Remove IC")) << p.text();
    // The colours are switched off at the end.
    const std::string raw = p.raw();
    const std::size_t esc = raw.rfind("\x1b[");
    ASSERT_NE(esc, std::string::npos);
    EXPECT_EQ(raw.substr(esc, 4), "\x1b[0m");
    expectclean();
  }
}

// The terminal hangs up at the insert prompt: 128 + SIGHUP, not the ESC
// that the end of the input makes up.
TEST_F(Kandip, HangUpAtTheInsertPrompt) {
  ptyrun p(kandip, args("AT89C2051", {"/E"}));
  ASSERT_TRUE(p.waitfor("Insert IC and press space ..."));
  ASSERT_TRUE(p.waitkeyread());
  p.hangup();
  EXPECT_EQ(p.finish(), 128 + SIGHUP);
  expectclean();
}

// A signal in the hardware test while Ucc and Upp are on: socket off.
TEST_F(Kandip, SignalInTheHardwareTest) {
  for (int signo : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signo);
    ptyrun p(kandip, args("AT89C2051", {"/T"}));
    for (const char* step : {"ledon", "ledoff", "uccset", "rstset", "rstres", "uppset", "uppres"}) {
      ASSERT_TRUE(p.waitfor(step)) << p.text();
      if (std::string(step) != "uppres") p.send(" ");
    }
    if (signo == SIGINT) {
      p.send("\x03");
    } else {
      p.signal(signo);
    }
    EXPECT_EQ(p.finish(), 128 + signo) << p.text();
    expectclean();
  }
}

// Batch use: the keys on a pipe, then its end, after which nobody can
// press ESC. The READY wait and the live display of /T stop after a
// second of the machine's time as ESC and a key would, instead of running
// for ever (the READY wait with the socket powered).
TEST_F(Kandip, KeyOnlyWaitsEndWithTheInput) {
  writefile(file("p.bin"), pattern(32));
  {
    const piperesult r =
        runpiped(kandip, args("AT89C2051", {file("p.bin"), "/W"}, {"--sim-fault=neverready"}),
                 std::string(" "));
    EXPECT_EQ(r.code, 2) << r.out;
    EXPECT_TRUE(has(r.out, "Address: 0000h")) << r.out;
    EXPECT_TRUE(has(r.out, "TERMINATED")) << r.out;
    expectclean();
  }
  {
    // One key for the first step only: the rest read the end as ESC.
    const piperesult r = runpiped(kandip, args("AT89C2051", {"/T"}), std::string(" "));
    EXPECT_EQ(r.code, 0) << r.out.substr(0, 2000);
    EXPECT_TRUE(has(r.out, "dataoutres\n\rDATA In: ")) << r.out.substr(0, 2000);
    EXPECT_TRUE(has(r.out, "END T E S T  !"));
    EXPECT_LT(r.out.size(), 8000000u);
    expectclean();
  }
}

// Refusals before the chip prompt, and the usage screen with its key.
TEST_F(Kandip, RefusalsAndUsage) {
  const std::string longname(80, 'n');
  struct row {
    std::vector<std::string> dos;
    const char* message;
    bool key;
    int code;
  } rows[] = {
      {{"/R", "/C", "x.bin"}, "Error !   Cannot read and compare simultaneously", false, 1},
      {{"/R", "/W", "x.bin"}, "Error !   Cannot read and write simultaneously", false, 1},
      {{}, "Press any key...", true, 1},
      {{"/W3"}, "Press any key...", true, 1},
      {{longname, "/W"}, "Press any key...", true, 1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.message);
    ptyrun p(kandip, args("AT89C2051", r.dos));
    ASSERT_TRUE(p.waitfor(r.message)) << p.text();
    if (r.key) p.send(" ");
    EXPECT_EQ(p.finish(), r.code) << p.text();
    if (!r.key) {
      EXPECT_EQ(sgrbefore(p.raw(), r.message), lightred);
    }
    EXPECT_FALSE(has(p.text(), "Insert IC")) << p.text();
  }
  const piperesult h = runpiped(kandip, {"--help"});
  EXPECT_EQ(h.code, 0);
  EXPECT_TRUE(has(h.out, "KANDIP [filename] [/E] [/W] [/R] [/C] [/W1] [/W2] [/S]")) << h.out;
  EXPECT_TRUE(has(h.out, "--sim-ports")) << h.out;
  EXPECT_FALSE(has(h.out, "Press any key")) << h.out;
  const piperesult v = runpiped(kandip, {"--version"});
  EXPECT_EQ(v.code, 0);
  EXPECT_EQ(v.out, "kandip 1.5\n");
}

// /T: every step on a key, the walking one back through the read-back,
// the live display ended by a key; the socket ends switched off.
TEST_F(Kandip, HardwareTest) {
  ptyrun p(kandip, args("AT89C2051", {"/T"}, {"--sim-chip=none"}));
  ASSERT_TRUE(p.waitfor("T E S T  !")) << p.text();
  for (const char* step : {"ledon", "ledoff", "uccset", "rstset", "rstres", "uppset", "uppres",
                           "uccres", "xtset", "xtres", "progset", "progres", "setmode 1",
                           "setmode 2", "setmode 4", "setmode 0", "dataoutset"}) {
    ASSERT_TRUE(p.waitfor(step)) << step << "\n" << p.text();
    p.send("\x1b");
  }
  for (const char* line : {"Out: 01  In: 01", "Out: 02  In: 02", "Out: 04  In: 04", "Out: 08  In: 08",
                           "Out: 10  In: 10", "Out: 20  In: 20", "Out: 40  In: 40", "Out: 80  In: 80"}) {
    ASSERT_TRUE(p.waitfor(line)) << line << "\n" << p.text();
    p.send("x");
  }
  ASSERT_TRUE(p.waitfor("dataoutres"));
  p.send(" ");
  ASSERT_TRUE(p.waitfor("DATA In: ff   READY: 1")) << p.text();
  p.send(" ");
  ASSERT_TRUE(p.waitfor("END T E S T  !")) << p.text();
  EXPECT_EQ(p.finish(), 0) << p.text();
  EXPECT_EQ(report().get("ucc"), "0");
  EXPECT_EQ(report().get("upp"), "off");
}


// The key that ends the live display stays in the terminal for the
// program that reads next (here the shell's read), and the last text has
// no line end after it.
TEST_F(Kandip, HardwareTestLeavesItsLastKey) {
  std::vector<std::string> a = {"-c", "\"$@\"; read k; echo \"after:[$k]\"", "sh", kandip};
  for (const std::string& s : args("AT89C2051", {"/T"}, {"--sim-chip=none"})) a.push_back(s);
  ptyrun p("/bin/sh", a);
  ASSERT_TRUE(p.waitfor("T E S T  !")) << p.text();
  p.send(std::string(26, ' '));  // every step up to the live display
  ASSERT_TRUE(p.waitfor("DATA In: ff   READY: 1")) << p.text();
  p.send("x\n");
  ASSERT_TRUE(p.waitfor("END T E S T  !after:[x]")) << p.text();
  EXPECT_EQ(p.finish(), 0) << p.text();
  EXPECT_EQ(report().get("ucc"), "0");
  EXPECT_EQ(report().get("upp"), "off");
}

}  // namespace

namespace {

// The port starts as a PC's BIOS leaves it (control register 0Ch), so
// the first latch load of the presence test's power-up already switches
// Ucc on: PROG follows it after the 50 ms of uccset, not with it.
TEST_F(Kandip, FirstPowerUpHasItsSupplyWait) {
  EXPECT_EQ(simple(args("AT89C2051", {"/S"}, {"--sim-trace=" + file("run.vcd")})), 0) << last;
  const std::string vcd = readfile(file("run.vcd"));
  const linechanges ucc = tracechanges(vcd, "Ucc");
  const linechanges prog = tracechanges(vcd, "PROG");
  ASSERT_FALSE(ucc.rises.empty());
  ASSERT_FALSE(prog.rises.empty());
  EXPECT_GE(prog.rises[0] - ucc.rises[0], 50000000) << ucc.rises[0] << " " << prog.rises[0];
  EXPECT_LT(prog.rises[0] - ucc.rises[0], 51000000) << ucc.rises[0] << " " << prog.rises[0];
  expectclean();
}

// On real time the chip's file work (the .meta of a lock bit with its
// fsync, the erased page) is no part of the access that ends the strobe:
// each line change is stamped when it happened, so the trace shows the
// lock's 1 ms PROG pulse as 1 ms (the shorter of the two locks of /W2;
// noise only lengthens), and an erase meets the same hold-time warnings
// as on virtual time.
// Preemption on a loaded machine only ever lengthens a real-time interval,
// which can hide the short ones looked for here; the file work inside a
// timed access lengthened every run. So one run in a few that shows them
// holds the stamps, and every run must still be never short.
TEST_F(Kandip, RealTimeStampsLeaveOutTheFileWork) {
  constexpr int attempts = 5;
  long long best = -1;
  for (int a = 0; a < attempts && (best < 0 || best >= 1300000); ++a) {
    const std::vector<std::string> run = args(
        "AT89C2051", {"/W2"}, {"--sim-time=real", "--sim-trace=" + file("lock.vcd")});
    EXPECT_EQ(simple(run), 0) << last;
    EXPECT_EQ(lockline(), "lock=1,2");
    const linechanges prog = tracechanges(readfile(file("lock.vcd")), "PROG");
    // Each lock: poweron's rise, the pulse's fall, its rise, poweroff's fall.
    long long shortest = -1;
    for (std::size_t i = 1; i < prog.all.size(); ++i) {
      const bool rise = std::find(prog.rises.begin(), prog.rises.end(), prog.all[i]) !=
                        prog.rises.end();
      const long long low = prog.all[i] - prog.all[i - 1];
      if (rise && low > 900000 && low < 100000000 && (shortest < 0 || low < shortest))
        shortest = low;
    }
    EXPECT_GE(shortest, 1000000) << "the lock's PROG low, ns";
    if (best < 0 || shortest < best) best = shortest;
    expectclean();
  }
  EXPECT_LT(best, 1300000) << "the lock's shortest PROG low in " << attempts << " runs, ns";
  // Numbers out: on real time the lengths differ, the breaches must not.
  const auto kinds = [](const simreport& r) {
    std::vector<std::string> v;
    for (std::string w : r.warnings) {
      w = w.substr(w.find("us: ") + 4);
      for (char& c : w)
        if ((c >= '0' && c <= '9') || c == '.') c = '#';
      v.push_back(w);
    }
    return v;
  };
  EXPECT_EQ(simple(args("AT89C2051", {"/E"}, {"--sim-time=virtual"})), 0) << last;
  expectclean();
  const std::vector<std::string> onvirtual = kinds(report());
  EXPECT_FALSE(onvirtual.empty());
  std::vector<std::string> onreal;
  for (int a = 0; a < attempts && onreal != onvirtual; ++a) {
    EXPECT_EQ(simple(args("AT89C2051", {"/E"}, {"--sim-time=real"})), 0) << last;
    expectclean();
    onreal = kinds(report());
  }
  EXPECT_EQ(onreal, onvirtual);
}

// The VCD trace holds the small board's latches and lines and the chip's
// RST pin, with changes after the header.
TEST_F(Kandip, TraceOfTheSmallBoard) {
  EXPECT_EQ(simple(args("AT89C2051", {"/S"}, {"--sim-trace=" + file("run.vcd")})), 0) << last;
  const std::string vcd = readfile(file("run.vcd"));
  for (const char* var : {" control_latch ", " data_latch ", " Ucc ", " Upp ", " M3 ", " PROG ",
                          " XT ", " READY ", " RST "})
    EXPECT_TRUE(has(vcd, var)) << var;
  EXPECT_TRUE(has(vcd, "$enddefinitions"));
  EXPECT_GT(vcd.size(), vcd.find("$enddefinitions") + 1000);
  expectclean();
}

}  // namespace
