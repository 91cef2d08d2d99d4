// Whole programming runs of veltro on the simulated board, answered at its
// prompts as a person would: what the screen shows, the return code, what
// the chip holds afterwards and what the simulator saw at its pins.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "harness.h"
#include "simcheck.h"

using namespace e2e;

namespace {

std::string ff(std::size_t n) { return std::string(n, '\xFF'); }

struct partinfo {
  const char* chip;
  const char* dswitch;
  std::size_t size;
};

// Every AT89C part of the main edition's table.
constexpr partinfo at89parts[] = {
    {"AT89C1051", "/D1", 1024},  {"AT89C2051", "/D2", 2048},  {"AT89C4051", "/D15", 4096},
    {"AT89C51", "/D3", 4096},    {"AT89C52", "/D4", 8192},    {"AT89C51-5", "/D5", 4096},
    {"AT89C52-5", "/D6", 8192},  {"AT89C55", "/D7", 20480},   {"AT89C55-5", "/D8", 20480},
};

class Run : public simrun {};

TEST_F(Run, TypicalRunProgramsVerifiesAndLocks) {
  const partinfo parts[] = {{"AT89C2051", "/D2", 2048}, {"AT89C52", "/D4", 8192}};
  for (const auto& part : parts) {
    SCOPED_TRACE(part.chip);
    std::string image = pattern(1536);
    writefile(file("prog.bin"), image);
    ::remove(state().c_str());
    ::remove(meta().c_str());
    int code = simple(args(part.chip, {file("prog.bin"), "/E", "/W", "/C", "/W2", part.dswitch}));
    EXPECT_EQ(code, 0) << last;
    for (const char* line : {"Veltro Programmer   V 4.1  Device: ", "Erasing",
                             "File length: 1536 bytes", "Writing - programming", "Comparing",
                             "Writing PROGRAM LOCK BIT 2"})
      EXPECT_NE(last.find(line), std::string::npos) << line << "\n" << last;
    EXPECT_EQ(last.find("Compare error"), std::string::npos) << last;
    EXPECT_EQ(readfile(state()), image + ff(part.size - 1536));
    EXPECT_EQ(lockline(), "lock=1,2");
    // Each write waited for READY: reads found the chip busy.
    EXPECT_GE(report().num("busypolls"), 1536 + 2) << report().text;
    expectclean();
  }
}

TEST_F(Run, NoOperationChecksTheTypeAndLeavesTheChip) {
  std::string image = pattern(2048, 7);
  writefile(state(), image);
  EXPECT_EQ(simple(args("AT89C2051", {"/Q"})), 0) << last;
  EXPECT_NE(last.find("Device: AT89C2051  Port: LPT1  (378h)"), std::string::npos) << last;
  EXPECT_EQ(last.find("Type of device"), std::string::npos) << last;
  EXPECT_EQ(readfile(state()), image);
  expectclean();
}

TEST_F(Run, OtherChipInTheSocket) {
  {  // N ends the run.
    ptyrun p(args("AT89C4051", {"/E", "/D2"}));
    ASSERT_TRUE(p.waitfor("Insert IC"));
    p.send(" ");
    ASSERT_TRUE(p.waitfor("Type of device doesn't match, continue anyway (Y/N) ?")) << p.text();
    p.send("n");
    ASSERT_TRUE(p.waitfor("TERMINATED"));
    ASSERT_TRUE(p.waitfor("Remove IC and press space ..."));
    p.send(" ");
    EXPECT_EQ(p.finish(), 1);
    EXPECT_EQ(p.text().find("Erasing"), std::string::npos);
    expectclean();
  }
  {  // Y goes on.
    ptyrun p(args("AT89C4051", {"/E", "/D2"}));
    ASSERT_TRUE(p.waitfor("Insert IC"));
    p.send(" ");
    ASSERT_TRUE(p.waitfor("continue anyway (Y/N) ?"));
    p.send("y");
    ASSERT_TRUE(p.waitfor("Erasing"));
    ASSERT_TRUE(p.waitfor("READY."));
    p.send(" ");
    EXPECT_EQ(p.finish(), 0);
    expectclean();
  }
}

TEST_F(Run, NoTypeCheckWithN) {
  EXPECT_EQ(simple(args("AT89C4051", {"/N", "/S", "/D2"})), 0) << last;
  EXPECT_EQ(last.find("Type of device"), std::string::npos) << last;
  EXPECT_NE(last.find("Signature: 01Eh 041h 0FFh"), std::string::npos) << last;
  expectclean();
}

TEST_F(Run, StuckBitRepeatsThreeCyclesAndEndsWithFive) {
  std::string image(256, '\x00');
  writefile(file("zero.bin"), image);
  ptyrun p(args("AT89C2051", {file("zero.bin"), "/E", "/W", "/C", "/A3"},
                {"--sim-fault=stuck=0x40:0x81"}));
  ASSERT_TRUE(p.waitfor("Insert IC"));
  p.send(" ");
  ASSERT_TRUE(p.waitfor("Repeating - 2.cycle")) << p.text();
  ASSERT_TRUE(p.waitfor("Repeating - 3.cycle")) << p.text();
  ASSERT_TRUE(p.waitfor("Address: 0040h:   Expected: 00h Found: 81h")) << p.text();
  ASSERT_TRUE(p.waitfor("Any key...")) << p.text();
  p.send(" ");
  ASSERT_TRUE(p.waitfor("Compare error !!!"));
  ASSERT_TRUE(p.waitfor("READY."));
  p.send(" ");
  EXPECT_EQ(p.finish(), 5);
  std::string t = p.text();
  EXPECT_EQ(t.find("Repeating - 4.cycle"), std::string::npos);
  // Cycles 1 and 2 stop at the first difference; only the third lists.
  EXPECT_EQ(t.find("Any key..."), t.rfind("Any key...")) << t;
  expectclean();
}

TEST_F(Run, WeakBytesHoldInTheSecondCycle) {
  std::string image = pattern(512, 3);
  writefile(file("p.bin"), image);
  EXPECT_EQ(simple(args("AT89C2051", {file("p.bin"), "/E", "/W", "/C", "/A3"},
                        {"--sim-fault=weak=2"})),
            0)
      << last;
  EXPECT_NE(last.find("Repeating - 2.cycle"), std::string::npos) << last;
  EXPECT_EQ(last.find("Repeating - 3.cycle"), std::string::npos) << last;
  EXPECT_EQ(readfile(state()).substr(0, 512), image);
  expectclean();
}

TEST_F(Run, NoRepeatWithoutErase) {
  writefile(file("zero.bin"), std::string(64, '\x00'));
  ptyrun p(args("AT89C2051", {file("zero.bin"), "/W", "/C", "/A3"},
                {"--sim-fault=stuck=0x10:0x01"}));
  ASSERT_TRUE(p.waitfor("Insert IC"));
  p.send(" ");
  ASSERT_TRUE(p.waitfor("Address: 0010h:   Expected: 00h Found: 01h")) << p.text();
  ASSERT_TRUE(p.waitfor("Any key...")) << p.text();
  p.send(" ");
  ASSERT_TRUE(p.waitfor("READY."));
  p.send(" ");
  EXPECT_EQ(p.finish(), 5);
  EXPECT_EQ(p.text().find("Repeating"), std::string::npos) << p.text();
  std::string chip = readfile(state());
  EXPECT_EQ(uint8_t(chip[0x10]), 0x01);
  EXPECT_EQ(chip.substr(0x11, 64 - 0x11), std::string(64 - 0x11, '\0'));
  expectclean();
}

TEST_F(Run, SecondDeviceKeepsCountAndRepeatsAreNotRenewed) {
  writefile(file("zero.bin"), std::string(64, '\x00'));
  ptyrun p(args("AT89C2051", {file("zero.bin"), "/E", "/W", "/C", "/A2"},
                {"--sim-fault=stuck=0x20:0x02"}));
  ASSERT_TRUE(p.waitfor("Insert IC"));
  p.send(" ");
  ASSERT_TRUE(p.waitfor("Repeating - 2.cycle"));
  ASSERT_TRUE(p.waitfor("Any key..."));
  p.send(" ");
  ASSERT_TRUE(p.waitfor("READY."));
  p.send("r");
  // The second device: no repeat left, so the first difference lists.
  ASSERT_TRUE(p.waitfor("Any key...")) << p.text();
  p.send(" ");
  ASSERT_TRUE(p.waitfor("READY."));
  p.send(" ");
  EXPECT_EQ(p.finish(), 5);
  std::string t = p.text();
  EXPECT_EQ(t.find("Repeating - 3.cycle"), std::string::npos) << t;
  EXPECT_EQ(t.find("Insert IC"), t.rfind("Insert IC")) << "no second Insert IC prompt";
  expectclean();
}

// Between Insert IC and READY a run looks for ESC seven times: after the
// erase, the write, the verify, the lock bits, the read, the signature and
// the LED. Keys typed ahead are dropped one per look; an ESC behind six of
// them still terminates, one behind seven answers READY.
TEST_F(Run, EveryStepLooksForEscEvenWhenItHasNothingToDo) {
  struct {
    std::vector<std::string> dos;
    const char* ahead;
    int code;
  } cases[] = {
      {{"/N", "/Q"}, "abcdef", 2},
      {{"/N", "/Q"}, "abcdefg", 0},
      {{"/N", "/Q", "/S"}, "abcdef", 2},
      {{"/N", "/Q", "/S"}, "abcdefg", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.ahead) + (c.dos.size() > 2 ? " /S" : ""));
    piperesult r = runpiped(args("AT89C2051", c.dos), std::string(" ") + c.ahead + "\x1b");
    EXPECT_EQ(r.code, c.code) << r.out;
    EXPECT_EQ(r.out.find("TERMINATED") != std::string::npos, c.code == 2) << r.out;
    EXPECT_EQ(r.out.find("READY.") != std::string::npos, c.code == 0) << r.out;
  }
  expectclean();
}

TEST_F(Run, EscWhileTheChipNeverGetsReady) {
  writefile(file("p.bin"), pattern(32));
  ptyrun p(args("AT89C2051", {file("p.bin"), "/E", "/W"}, {"--sim-fault=neverready"}));
  ASSERT_TRUE(p.waitfor("Insert IC"));
  p.send(" ");
  ASSERT_TRUE(p.waitfor("Writing - programming"));
  ASSERT_TRUE(p.waitfor("Address: 0000h"));
  p.send("\x1b");
  ASSERT_TRUE(p.waitfor("TERMINATED")) << p.text();
  ASSERT_TRUE(p.waitfor("Remove IC and press space ..."));
  p.send(" ");
  EXPECT_EQ(p.finish(), 2);
  expectclean();
}

// Batch use: the keys on a pipe, then its end, after which nobody can
// press ESC. The waits that only a key ends stop after a second of the
// machine's time as ESC would, instead of running for ever.
TEST_F(Run, KeyOnlyWaitsEndWithTheInput) {
  writefile(file("p.bin"), pattern(32));
  {
    piperesult r =
        runpiped(args("AT89C2051", {"/G", "/W"}, {"--sim-fault=neverready"}), std::string(" "));
    EXPECT_EQ(r.code, 2) << r.out;
    EXPECT_NE(r.out.find("Address: 0000h"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("TERMINATED"), std::string::npos) << r.out;
    expectclean();
  }
  {
    // A key for each step up to the live display.
    piperesult r = runpiped(args("AT89C2051", {"/H"}), std::string(43, ' '));
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find("Adr: 8000   A15\n\rDATA In: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\a\nTERMINATED\n"), std::string::npos);
    EXPECT_LT(r.out.size(), 1000000u);
    expectclean();
  }
}

TEST_F(Run, CtrlCInTheMiddleOfAWrite) {
  // Real time, so that the write is still going when the break comes;
  // with the original's waits and with --fast.
  writefile(file("p.bin"), pattern(2048));
  for (const std::vector<std::string>& timing :
       {std::vector<std::string>{}, std::vector<std::string>{"--fast"}}) {
    SCOPED_TRACE(timing.empty() ? "original" : "--fast");
    ::remove(state().c_str());
    ::remove(meta().c_str());
    std::vector<std::string> machine = {"--sim-time=real"};
    machine.insert(machine.end(), timing.begin(), timing.end());
    std::vector<std::string> a = args("AT89C2051", {file("p.bin"), "/W", "/Q"}, machine);
    ptyrun p(a);
    ASSERT_TRUE(p.waitfor("Insert IC"));
    p.send(" ");
    ASSERT_TRUE(p.waitfor("Address: 0040h")) << p.text();
    p.send("\x03");
    ASSERT_TRUE(p.waitfor("Vole, don't press CTRL BREAK !!!    ( Use Escape ! )")) << p.text();
    ASSERT_TRUE(p.waitfor("Remove IC and press space ..."));
    p.send(" ");
    EXPECT_EQ(p.finish(), 4);
    expectclean();
    // Killed midway: the bytes written so far are in the chip, the rest blank.
    std::string chip = readfile(state());
    std::string image = readfile(file("p.bin"));
    ASSERT_EQ(chip.size(), 2048u);
    EXPECT_EQ(chip.substr(0, 0x40), image.substr(0, 0x40));
    EXPECT_EQ(chip.substr(2040), ff(8));
  }
}

// SIGTERM, SIGHUP, SIGQUIT and the other signals that would end the run
// as it stands: socket off, terminal restored, no prompt.
TEST_F(Run, TerminationSignalsEndWithoutPrompts) {
  writefile(file("p.bin"), pattern(32));
  for (int signo : {SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM}) {
    SCOPED_TRACE(signo);
    ::remove(reportfile().c_str());
    ptyrun p(args("AT89C2051", {file("p.bin"), "/W"}, {"--sim-fault=neverready"}));
    ASSERT_TRUE(p.waitfor("Insert IC"));
    p.send(" ");
    ASSERT_TRUE(p.waitfor("Address: 0000h"));
    p.signal(signo);
    EXPECT_EQ(p.finish(), 128 + signo);
    EXPECT_EQ(p.text().find("Remove IC"), std::string::npos) << p.text();
    std::string raw = p.raw();
    ASSERT_NE(raw.rfind("\x1b[?25h"), std::string::npos) << "cursor shown again";
    EXPECT_GT(raw.rfind("\x1b[?25h"), raw.rfind("\x1b[?25l")) << "cursor shown again";
    expectclean();
  }
}

// Output redirected to a file or pipe carries no escape sequence, in
// each program: colours, the cursor and the clearing of a line are for a
// terminal only. Each run erases or checks, writes and compares.
TEST_F(Run, RedirectedWritesOfEveryProgramHaveNoEscapeCodes) {
  writefile(file("p.bin"), pattern(300, 17));
  const struct {
    std::string program;
    std::string chip;
    std::vector<std::string> dos;
    std::vector<std::string> machine;
  } runs[] = {
      {programpath(), "AT89C2051", {file("p.bin"), "/E", "/W", "/C"}, {}},
      {VELTRO_EPROM_BIN, "27C64", {file("p.bin"), "/E", "/W", "/C", "/D64"}, {"--sim-erased"}},
      {KANDIP_BIN, "AT89C2051", {file("p.bin"), "/E", "/W", "/C"}, {}},
  };
  for (const auto& r : runs) {
    SCOPED_TRACE(r.program);
    ::remove(state().c_str());
    const piperesult res = runpiped(r.program, args(r.chip, r.dos, r.machine), std::string("  "));
    EXPECT_EQ(res.code, 0) << res.out << res.err;
    for (const char* step : {"Writing - programming", "Comparing", "READY."})
      EXPECT_NE(res.out.find(step), std::string::npos) << step << "\n" << res.out;
    EXPECT_EQ(res.out.find('\x1b'), std::string::npos) << res.out;
    EXPECT_EQ(res.err.find('\x1b'), std::string::npos) << res.err;
    EXPECT_EQ(readfile(state()).substr(0, 300), pattern(300, 17));
    expectclean();
  }
}

// The terminal hangs up while the program waits at Insert IC: the SIGHUP
// goes before the ESC that the end of the input makes up.
TEST_F(Run, HangUpAtInsertIC) {
  writefile(file("p.bin"), pattern(32));
  ptyrun p(args("AT89C2051", {file("p.bin"), "/W"}));
  ASSERT_TRUE(p.waitfor("Insert IC"));
  ASSERT_TRUE(p.waitkeyread());
  p.hangup();
  EXPECT_EQ(p.finish(), 128 + SIGHUP);
  expectclean();
  EXPECT_EQ(readfile(state()), ff(2048));
}

// A terminal that hangs up without its SIGHUP reaching the program first:
// here a terminal the program does not lead, so none comes at all; on a
// closing window the end of input wakes the key read before the signal
// is sent. The end of a terminal's input is the hang-up itself: the run
// ends as on SIGHUP, not with the ESC that the end of input makes up.
TEST_F(Run, TerminalGoneWithoutItsSignalEndsAsAHangUp) {
  writefile(file("p.bin"), pattern(32));
  int master = -1, slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  ::fcntl(master, F_SETFD, FD_CLOEXEC);   // the test's alone: its close is the hang-up
  int out[2];
  ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
  fdrun p(args("AT89C2051", {file("p.bin"), "/W"}), slave, out[1], out[1]);
  ::close(slave);
  ::close(out[1]);
  std::string text;
  char buf[512];
  pollfd pf{out[0], POLLIN, 0};
  while (text.find("Insert IC") == std::string::npos && ::poll(&pf, 1, 60000) > 0) {
    const ssize_t n = ::read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  ASSERT_NE(text.find("Insert IC"), std::string::npos) << text;
  const std::size_t prompt = text.size();
  ::close(master);
  EXPECT_EQ(p.finish(), 128 + SIGHUP);
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;)
    text.append(buf, static_cast<std::size_t>(n));
  ::close(out[0]);
  EXPECT_EQ(text.find("Remove IC", prompt), std::string::npos) << "no prompt after it\n" << text;
  expectclean();
  EXPECT_EQ(readfile(state()), ff(2048));
}

TEST_F(Run, EraseAndReadABlankDevice) {
  writefile(state(), pattern(2048));
  EXPECT_EQ(simple(args("AT89C2051", {file("out.bin"), "/E", "/R"})), 0) << last;
  EXPECT_EQ(readfile(file("out.bin")), ff(2048));
  expectclean();
}

TEST_F(Run, ReadToAnExistingFile) {
  std::string chip = pattern(1024, 9);
  writefile(state(), chip);
  struct answer {
    const char* key;
    int code;
    std::string after;
  } answers[] = {
      {"o", 0, chip},
      {"a", 0, "old" + chip},
      {"t", 1, "old"},
  };
  for (const auto& a : answers) {
    SCOPED_TRACE(a.key);
    writefile(file("out.bin"), "old");
    ptyrun p(args("AT89C1051", {file("out.bin"), "/R", "/D1"}));
    ASSERT_TRUE(p.waitfor("Insert IC"));
    p.send(" ");
    ASSERT_TRUE(p.waitfor("already exists. (O)verwrite (A)ppend (T)erminate ? ")) << p.text();
    p.send(a.key);
    if (a.code == 1) {
      ASSERT_TRUE(p.waitfor("Program terminated."));
      ASSERT_TRUE(p.waitfor("Remove IC and press space ..."));
    } else {
      ASSERT_TRUE(p.waitfor("READY."));
    }
    p.send(" ");
    EXPECT_EQ(p.finish(), a.code);
    EXPECT_EQ(readfile(file("out.bin")), a.after);
    EXPECT_EQ(readfile(state()), chip);
    expectclean();
  }
}

TEST_F(Run, LockBitThree) {
  {
    EXPECT_EQ(simple(args("AT89C2051", {"/W3"})), 0) << last;
    EXPECT_NE(last.find("Writing PROGRAM LOCK BIT 3"), std::string::npos) << last;
    EXPECT_NE(last.find("Error: cannot write bit lock 3"), std::string::npos) << last;
    EXPECT_EQ(lockline(), "lock=1,2");
    expectclean();
  }
  ::remove(state().c_str());
  ::remove(meta().c_str());
  {
    EXPECT_EQ(simple(args("AT89C51", {"/W1", "/W3", "/D3"})), 0) << last;
    EXPECT_EQ(last.find("Error: cannot write"), std::string::npos) << last;
    EXPECT_EQ(last.find("Writing LOCK 1"), std::string::npos) << last;
    EXPECT_EQ(lockline(), "lock=1,2,3");
    expectclean();
  }
}

TEST_F(Run, At89c55HighAddressesLandRight) {
  std::string image = pattern(20480, 5);
  writefile(file("big.bin"), image);
  EXPECT_EQ(simple(args("AT89C55", {file("big.bin"), "/E", "/W", "/C", "/D7"})), 0) << last;
  std::string chip = readfile(state());
  ASSERT_EQ(chip.size(), 20480u);
  for (std::size_t a : {0x1FFFu, 0x2000u, 0x3FFFu, 0x4000u, 0x4FFFu})
    EXPECT_EQ(chip[a], image[a]) << std::hex << a;
  EXPECT_EQ(chip, image);
  expectclean();
}

TEST_F(Run, ForceAllGenerateAndChecksum) {
  writefile(file("short.bin"), pattern(100));
  EXPECT_EQ(simple(args("AT89C2051", {file("short.bin"), "/E", "/W", "/C", "/F"})), 0) << last;
  EXPECT_EQ(readfile(state()), readfile(file("short.bin")) + ff(2048 - 100));
  EXPECT_NE(last.find("Address: 07FFh"), std::string::npos);

  EXPECT_EQ(simple(args("AT89C2051", {"/E", "/W", "/C", "/G1"})), 0) << last;
  std::string chip = readfile(state());
  for (std::size_t a = 0; a < chip.size(); ++a) ASSERT_EQ(uint8_t(chip[a]), a % 255) << a;

  EXPECT_EQ(simple(args("AT89C2051", {file("short.bin"), "/E", "/W", "/C", "/M"})), 0) << last;
  EXPECT_NE(last.find("Checksum set to: "), std::string::npos) << last;
  chip = readfile(state());
  unsigned sum = 0;
  for (char c : chip) sum += uint8_t(c);
  EXPECT_EQ(sum % 256, 0u);
  expectclean();
}

// At default settings no part sees a breach that would fail or harm it.
TEST_F(Run, DefaultTimingIsCleanOnEveryDevice) {
  for (const auto& part : at89parts) {
    SCOPED_TRACE(part.chip);
    ::remove(state().c_str());
    ::remove(meta().c_str());
    EXPECT_EQ(simple(args(part.chip, {"/E", "/W", "/C", "/G1", "/W2", "/S", part.dswitch})), 0)
        << last;
    EXPECT_EQ(last.find("Type of device"), std::string::npos) << last;
    std::string chip = readfile(state());
    ASSERT_EQ(chip.size(), part.size);
    for (std::size_t a = 0; a < chip.size(); ++a) ASSERT_EQ(uint8_t(chip[a]), a % 255) << a;
    EXPECT_EQ(lockline(), "lock=1,2");
    expectclean();
  }
}

// With --fast, the data sheets' timing: the same work on every part, in
// both editions, without a single breach at the pins, and in far less of
// the machine's time than the original's waits.
TEST_F(Run, FastTimingIsCleanOnEveryDevice) {
  const std::string programs[] = {programpath(), VELTRO_EPROM_BIN};
  for (const auto& program : programs) {
    for (const auto& part : at89parts) {
      // The EPROM edition's table has no AT89C4051.
      if (program != programpath() && std::string(part.chip) == "AT89C4051") continue;
      SCOPED_TRACE(program + " " + part.chip);
      // The original's timing beside it once, in veltro.
      const bool both = program == programpath();
      simreport r[2];
      for (int fast = both ? 0 : 1; fast < 2; ++fast) {
        ::remove(state().c_str());
        ::remove(meta().c_str());
        std::vector<std::string> a =
            args(part.chip, {"/E", "/W", "/C", "/G1", "/W2", "/S", part.dswitch});
        if (fast) a.push_back("--fast");
        ptyrun p(program, a);
        ASSERT_TRUE(p.waitfor("Insert IC and press space ...")) << p.text();
        p.send(" ");
        ASSERT_TRUE(p.waitfor("READY.   Remove IC")) << p.text();
        p.send(" ");
        EXPECT_EQ(p.finish(), 0) << p.text();
        EXPECT_EQ(p.text().find("Type of device"), std::string::npos) << p.text();
        std::string chip = readfile(state());
        ASSERT_EQ(chip.size(), part.size);
        for (std::size_t a = 0; a < chip.size(); ++a) ASSERT_EQ(uint8_t(chip[a]), a % 255) << a;
        EXPECT_EQ(lockline(), "lock=1,2");
        expectclean();
        r[fast] = report();
      }
      EXPECT_EQ(r[1].num("warnings"), 0) << r[1].text;
      if (!both) continue;
      EXPECT_GT(r[0].num("warnings"), 0) << r[0].text;  // the original's 111 us strobes
      // The machine's time: 1 us a port access and the waits.
      const long plain = r[0].num("accesses") + r[0].num("waitus");
      const long fast = r[1].num("accesses") + r[1].num("waitus");
      EXPECT_LT(fast * 2, plain);
    }
  }
}

// A wait with --fast may come out long, never short: on the simulator's
// real time every set-up and hold the chip checks holds, whatever the
// machine's load; only strobes stretched by the kernel may show.
TEST_F(Run, FastWaitsAreNeverShortOnRealTime) {
  writefile(file("p.bin"), pattern(64, 3));
  const partinfo parts[] = {{"AT89C2051", "/D2", 2048}, {"AT89C52-5", "/D6", 8192}};
  for (const auto& part : parts) {
    SCOPED_TRACE(part.chip);
    ::remove(state().c_str());
    ::remove(meta().c_str());
    EXPECT_EQ(simple(args(part.chip, {file("p.bin"), "/E", "/W", "/C", "/W2", part.dswitch},
                          {"--sim-time=real", "--fast"})),
              0)
        << last;
    simreport r = report();
    for (const std::string& w : r.warnings) EXPECT_NE(w.find(" over 110 us"), std::string::npos) << w;
    EXPECT_EQ(lockline(), "lock=1,2");
    expectclean();
  }
}

// With /T0 the pause after each port write is one pass, so no strobe runs
// long: a run on any part, the 5 V-programming ones included, ends without
// a single warning, and a wrong Upp level or a short set-up would show.
TEST_F(Run, NoPortPauseRunsWithoutAnyWarning) {
  std::string image = pattern(64, 2);
  writefile(file("p.bin"), image);
  for (const auto& part : at89parts) {
    SCOPED_TRACE(part.chip);
    ::remove(state().c_str());
    ::remove(meta().c_str());
    EXPECT_EQ(simple(args(part.chip, {file("p.bin"), "/E", "/W", "/C", "/W2", "/S", "/T0",
                                      part.dswitch})),
              0)
        << last;
    EXPECT_NE(last.find(", setting: 0"), std::string::npos) << last;
    EXPECT_EQ(readfile(state()), image + ff(part.size - image.size()));
    simreport r = report();
    EXPECT_EQ(r.num("warnings"), 0) << r.text;
    expectclean();
  }
}

// The verify pass against a chip that holds another image: every
// difference listed in address order, the last byte included, and code 5;
// /C alone loads the file itself. After the first difference the listing
// holds at "Any key..." and then runs to the end untouched.
TEST_F(Run, VerifyListsEveryDifference) {
  const std::size_t n = 512;
  struct {
    const char* name;
    std::vector<std::size_t> bad;
  } cases[] = {
      {"several", {0, 3, 100, 511}},
      {"last byte only", {511}},
      {"none", {}},
  };
  std::string image = pattern(n, 4);
  writefile(file("p.bin"), image);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string chip = image + ff(2048 - n);
    for (std::size_t a : c.bad) chip[a] = char(~chip[a]);
    writefile(state(), chip);
    ptyrun p(args("AT89C2051", {file("p.bin"), "/C"}));
    ASSERT_TRUE(p.waitfor("Insert IC"));
    p.send(" ");
    if (!c.bad.empty()) {
      ASSERT_TRUE(p.waitfor("Any key...")) << p.text();
      p.send(" ");
    }
    ASSERT_TRUE(p.waitfor("READY."));
    p.send(" ");
    EXPECT_EQ(p.finish(), c.bad.empty() ? 0 : 5);
    std::vector<std::string> listed;
    const std::string t = p.text();
    // "Address: 0003h" before each ":   Expected: 7Ah Found: 85h".
    const std::string mark = ":   Expected: ";
    for (auto at = t.find(mark); at != std::string::npos; at = t.find(mark, at + 1))
      listed.push_back(t.substr(at < 14 ? 0 : at - 14, 14 + 28));
    std::vector<std::string> want;
    for (std::size_t a : c.bad) {
      char line[64];
      std::snprintf(line, sizeof line, "Address: %04zXh:   Expected: %02Xh Found: %02Xh", a,
                    unsigned(uint8_t(image[a])), unsigned(uint8_t(chip[a])));
      want.push_back(line);
    }
    EXPECT_EQ(listed, want) << t;
    EXPECT_EQ(t.find("Compare error !!!") != std::string::npos, !c.bad.empty());
    EXPECT_EQ(readfile(state()), chip);
    expectclean();
  }
}

// Read with write or compare is refused before the socket is touched: the
// chip and the file stay as they were, even where /U would overwrite.
TEST_F(Run, ReadWithWriteOrCompareIsRefused) {
  struct {
    std::vector<std::string> dos;
    const char* message;
  } cases[] = {
      {{"/R", "/W"}, "Error !   Cannot read and write simultaneously"},
      {{"/R", "/W", "/U"}, "Error !   Cannot read and write simultaneously"},
      {{"/R", "/C"}, "Error !   Cannot read and compare simultaneously"},
      {{"/R", "/C", "/U"}, "Error !   Cannot read and compare simultaneously"},
  };
  std::string chip = pattern(2048, 6);
  std::string image = pattern(700, 8);
  for (const auto& c : cases) {
    std::vector<std::string> dos = {file("p.bin")};
    dos.insert(dos.end(), c.dos.begin(), c.dos.end());
    SCOPED_TRACE(dos.size() > 3 ? c.dos[1] + " /U" : c.dos[1]);
    writefile(state(), chip);
    writefile(file("p.bin"), image);
    // Keys ready for every prompt a run could show: none may be asked.
    piperesult r = runpiped(args("AT89C2051", dos), std::string("  o  "));
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Insert IC"), std::string::npos) << r.out;
    EXPECT_EQ(readfile(state()), chip);
    EXPECT_EQ(readfile(file("p.bin")), image);
    simreport rep = report();
    EXPECT_EQ(rep.get("ucc"), "0") << rep.text;
    expectclean();
  }
}

// Each chip put in at READY with R gets its own type check.
TEST_F(Run, TypeCheckAgainForTheNextChip) {
  ptyrun p(args("AT89C4051", {"/E", "/D2"}));
  ASSERT_TRUE(p.waitfor("Insert IC"));
  p.send(" ");
  ASSERT_TRUE(p.waitfor("Type of device doesn't match, continue anyway (Y/N) ?")) << p.text();
  p.send("y");
  ASSERT_TRUE(p.waitfor("Erasing"));
  ASSERT_TRUE(p.waitfor("READY."));
  p.send("r");
  ASSERT_TRUE(p.waitfor("Type of device doesn't match, continue anyway (Y/N) ?")) << p.text();
  p.send("n");
  ASSERT_TRUE(p.waitfor("TERMINATED"));
  ASSERT_TRUE(p.waitfor("Remove IC and press space ..."));
  p.send(" ");
  EXPECT_EQ(p.finish(), 1);
  std::string t = p.text();
  EXPECT_EQ(t.find("Erasing"), t.rfind("Erasing")) << "the second chip was not erased\n" << t;
  expectclean();
}

}  // namespace
