// The socket is never left powered: not by a reader that stops reading,
// not by a signal of any kind, not by a stop from job control, not by the
// hardware test's way out; and closed standard descriptors are not reused
// for the program's own files.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "simcheck.h"

using namespace e2e;

namespace {

using clock = std::chrono::steady_clock;

class Safety : public simrun {
 protected:
  // Waits until the chip holds image's bytes from..to, programmed by a
  // run that is still going.
  bool programmed(const std::string& image, std::size_t from, std::size_t to) {
    auto deadline = clock::now() + std::chrono::seconds(60);
    while (clock::now() < deadline) {
      std::string chip = readfile(state());
      if (chip.size() >= to && chip.compare(from, to - from, image, from, to - from) == 0)
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
};

// Reads fd into text until it holds what, or 60 s pass.
bool readuntil(int fd, std::string& text, const std::string& what) {
  auto deadline = clock::now() + std::chrono::seconds(60);
  char buf[4096];
  while (text.find(what) == std::string::npos) {
    if (clock::now() >= deadline) return false;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    text.append(buf, static_cast<std::size_t>(n));
  }
  return true;
}

// A full pipe on the program's standard output, its reader gone quiet
// (a pager that does not page): the write goes on, a signal ends the run
// at once with the socket off, and a reader that comes back gets every
// line but the progress lines overwritten meanwhile. kandip, with the
// same console, once with SIGTERM.
TEST_F(Safety, OutputNobodyReadsNeverHoldsTheSocketPowered) {
  const std::string image = pattern(2048);
  writefile(file("p.bin"), image);
  const struct {
    const char* program;
    std::vector<std::string> dos;
    bool terminate;
  } runs[] = {{VELTRO_BIN, {file("p.bin"), "/W", "/Q"}, true},
              {VELTRO_BIN, {file("p.bin"), "/W", "/Q"}, false},
              {KANDIP_BIN, {file("p.bin"), "/W"}, true}};
  for (const auto& run : runs) {
    const bool terminate = run.terminate;
    SCOPED_TRACE(std::string(run.program) +
                 (terminate ? ": SIGTERM while blocked" : ": the reader comes back"));
    ::remove(state().c_str());
    int in[2], out[2];
    ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    ::fcntl(out[0], F_SETPIPE_SZ, 4096);
    int devnull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_EQ(::write(in[1], " ", 1), 1);
    ::close(in[1]);
    // Real time: the write is still going while the output is blocked.
    fdrun p(run.program, args("AT89C2051", run.dos, {"--sim-time=real"}), in[0], out[1], devnull);
    ::close(in[0]);
    ::close(devnull);
    std::string text;
    // Redirected, the progress lines are held back: the write has begun.
    ASSERT_TRUE(readuntil(out[0], text, "Writing - programming")) << text;
    // A writer of our own fills the pipe; the program's end stays as it was.
    int filler = ::open(("/proc/self/fd/" + std::to_string(out[1])).c_str(),
                        O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(filler, 0);
    ::close(out[1]);
    const std::string junk(4096, '#');
    while (::write(filler, junk.data(), junk.size()) > 0) {
    }
    ::close(filler);
    ASSERT_TRUE(programmed(image, 0x100, 0x110)) << "the run froze on its output";
    if (terminate) {
      p.signal(SIGTERM);
      EXPECT_EQ(p.finish(), 128 + SIGTERM);
    } else {
      std::string rest;
      readuntil(out[0], rest, "\x01");  // to the end of the output
      EXPECT_EQ(p.finish(), 0);
      std::string shown = text + rest.substr(rest.rfind('#') + 1);
      for (const char* line : {"Writing - programming", "Address: 07FFh",
                               "READY.   Remove IC and press SPACE (or change IC and press R) ..."})
        EXPECT_NE(shown.find(line), std::string::npos) << line << "\n" << shown;
      EXPECT_EQ(readfile(state()), image);
    }
    ::close(out[0]);
    expectclean();
  }
}

// Job control from outside: the stops that can be ignored are, so ESC
// still ends the run; after a SIGSTOP, while the shell had set its own
// modes, SIGCONT gives the run its raw terminal back: one key, no Enter.
TEST_F(Safety, JobControlNeitherStopsTheRunNorLeavesTheTerminalCooked) {
  writefile(file("p.bin"), pattern(32));
  options job;
  job.jobcontrol = true;
  ptyrun p(args("AT89C2051", {file("p.bin"), "/W", "/Q"}, {"--sim-fault=neverready"}), job);
  ASSERT_TRUE(p.waitfor("Insert IC")) << p.text();
  p.send(" ");
  ASSERT_TRUE(p.waitfor("Address: 0000h")) << p.text();
  for (int signo : {SIGTSTP, SIGTTIN, SIGTTOU}) p.signal(signo);
  p.send("\x1b");
  ASSERT_TRUE(p.waitfor("TERMINATED")) << "stopped with the socket powered\n" << p.text();
  ASSERT_TRUE(p.waitfor("Remove IC and press space ...")) << p.text();

  p.signal(SIGSTOP);
  termios cooked = p.modes();
  cooked.c_lflag |= ICANON | ECHO;
  p.setmodes(cooked);
  p.signal(SIGCONT);
  auto deadline = clock::now() + std::chrono::seconds(60);
  while ((p.modes().c_lflag & ICANON) && clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_FALSE(p.modes().c_lflag & ICANON) << "still cooked after SIGCONT";
  p.send(" ");
  EXPECT_EQ(p.finish(), 2) << p.text();
  expectclean();
}

// Closed standard descriptors: the files the program keeps open (the
// trace here, /dev/parportN on a PC) are not handed out in their place,
// so the console text does not land in one of them. In all three
// programs.
TEST_F(Safety, ClosedStandardDescriptorsAreNotReused) {
  const std::string old = pattern(2048, 7);
  const std::string image = pattern(2048, 3);
  writefile(file("p.bin"), image);
  struct row {
    const char* name;
    bool in, out, err;  // open?
    bool written;
  };
  const row rows[] = {
      {"stdout closed", true, false, true, true},
      {"all three closed", false, false, false, false},
  };
  const struct {
    const char* program;
    std::vector<std::string> dos;
  } programs[] = {{VELTRO_BIN, {file("p.bin"), "/E", "/W", "/Q"}},
                  {VELTRO_EPROM_BIN, {file("p.bin"), "/E", "/W", "/Q", "/D2"}},
                  {KANDIP_BIN, {file("p.bin"), "/E", "/W"}}};
  for (const auto& prog : programs) {
    for (const row& r : rows) {
      SCOPED_TRACE(std::string(prog.program) + ": " + r.name);
      writefile(state(), old);
      int in[2];
      ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
      ASSERT_EQ(::write(in[1], " ", 1), 1);
      ::close(in[1]);
      int devnull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
      fdrun p(prog.program,
              args("AT89C2051", prog.dos, {"--sim-trace=" + file("t.vcd")}),
              r.in ? in[0] : -1, r.out ? devnull : -1, r.err ? devnull : -1);
      ::close(in[0]);
      ::close(devnull);
      EXPECT_EQ(p.finish(), r.written ? 0 : 2);  // no input: ESC at Insert IC
      EXPECT_EQ(readfile(state()), r.written ? image : old);
      const std::string trace = readfile(file("t.vcd"));
      EXPECT_EQ(trace.find("Insert IC"), std::string::npos) << "console text in the trace";
      EXPECT_EQ(trace.rfind("$timescale", 0), 0u) << trace.substr(0, 200);
      expectclean();
    }
  }
}

// ESC at a step of the EPROM edition's hardware test while Ucc is on and
// Upp at 12.5 V: the socket is off before the program ends.
TEST_F(Safety, EpromEditionHardwareTestEscSwitchesOff) {
  ptyrun p(VELTRO_EPROM_BIN, args("none", {"/H"}));
  for (const char* step : {"ledon", "ledoff", "uccset", "upp5set", "upp12set", "upp12.5set"}) {
    ASSERT_TRUE(p.waitfor(step)) << step << "\n" << p.text();
    p.send(" ");
  }
  ASSERT_TRUE(p.waitfor("uppres")) << p.text();
  p.send("\x1b");
  ASSERT_TRUE(p.waitfor("TERMINATED")) << p.text();
  EXPECT_EQ(p.finish(), 1);
  expectclean();
}

// A terminal that has stopped reading when the run is ended still gets
// the cursor and the colours back: at the first prompt (green, and the
// cursor hidden in veltro's editions) a writer of our own fills the
// terminal, SIGTERM ends the run, and the terminal's last bytes are the
// reset.
TEST_F(Safety, StalledTerminalStillGetsCursorAndColoursBack) {
  const struct {
    const char* program;
    std::vector<std::string> dos;
    std::string restore;
  } runs[] = {{VELTRO_BIN, {"/E"}, "\x1b[0m\x1b[?25h"},
              {VELTRO_EPROM_BIN, {"/E", "/D2"}, "\x1b[0m\x1b[?25h"},
              {KANDIP_BIN, {"/E"}, "\x1b[0m"}};
  for (const auto& run : runs) {
    SCOPED_TRACE(run.program);
    int master = -1, slave = -1;
    char name[64];
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    fdrun p(run.program, args("AT89C2051", run.dos), slave, slave, slave);
    ::close(slave);
    std::string text;
    ASSERT_TRUE(readuntil(master, text, "Insert IC and press space ...")) << text;
    const int filler = ::open(name, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(filler, 0);
    const std::string junk(4096, '#');
    while (::write(filler, junk.data(), junk.size()) > 0) {
    }
    ::close(filler);
    p.signal(SIGTERM);
    EXPECT_EQ(p.finish(), 128 + SIGTERM);
    std::string rest;
    readuntil(master, rest, "\x01");  // to the end of the output
    ::close(master);
    ASSERT_GE(rest.size(), run.restore.size());
    EXPECT_EQ(rest.substr(rest.size() - run.restore.size()), run.restore);
    expectclean();
  }
}

}  // namespace
