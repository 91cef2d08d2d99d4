// The console: colour sequences, their lazy emission, code page 437, and
// plain text when the output is not a terminal.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <string>

#include "platform/console.h"
#include "platform/sgr.h"
#include "test_console_fds.h"

// The test program is linked with write and fcntl wrapped: every write to
// standard output and every change of its flags is counted here.
std::atomic<unsigned> stdoutwrites{0};
std::atomic<unsigned> stdoutsetfl{0};

extern "C" ssize_t __real_write(int fd, const void* p, size_t n);
extern "C" ssize_t __wrap_write(int fd, const void* p, size_t n) {
  if (fd == STDOUT_FILENO) ++stdoutwrites;
  return __real_write(fd, p, n);
}

extern "C" int __real_fcntl(int fd, int cmd, ...);
extern "C" int __wrap_fcntl(int fd, int cmd, ...) {
  va_list ap;
  va_start(ap, cmd);
  const long arg = va_arg(ap, long);
  va_end(ap);
  if (fd == STDOUT_FILENO && cmd == F_SETFL) ++stdoutsetfl;
  return __real_fcntl(fd, cmd, arg);
}

namespace {

TEST(Sgr, EveryColourAndBlink) {
  struct row {
    int attr;
    bool blinkmode;
    const char* sgr;
  };
  const row rows[] = {
      {pc::black, true, "\x1b[0;30m"},      {pc::blue, true, "\x1b[0;34m"},
      {pc::green, true, "\x1b[0;32m"},      {pc::cyan, true, "\x1b[0;36m"},
      {pc::red, true, "\x1b[0;31m"},        {pc::magenta, true, "\x1b[0;35m"},
      {pc::brown, true, "\x1b[0;33m"},      {pc::lightgray, true, "\x1b[0;37m"},
      {pc::darkgray, true, "\x1b[0;90m"},   {pc::lightblue, true, "\x1b[0;94m"},
      {pc::lightgreen, true, "\x1b[0;92m"}, {pc::lightcyan, true, "\x1b[0;96m"},
      {pc::lightred, true, "\x1b[0;91m"},   {pc::lightmagenta, true, "\x1b[0;95m"},
      {pc::yellow, true, "\x1b[0;93m"},     {pc::white, true, "\x1b[0;97m"},
      {0x87, true, "\x1b[0;37;5m"},         {0x8C, true, "\x1b[0;91;5m"},
      {0x8C, false, "\x1b[0;91m"},
  };
  for (const auto& r : rows)
    EXPECT_EQ(pc::sgrfor(r.attr, r.blinkmode), r.sgr) << "attribute " << r.attr;
}

// Console output into a pseudo-terminal, as a user would see it.
class ConsoleTerminal : public ::testing::Test {
 protected:
  fdtest::ptypair pty;
  fdtest::redirect out{STDOUT_FILENO, pty.slave};
  void SetUp() override { pc::coninit(); }
  std::string seen() {
    pc::conflush();
    out.restore();
    if (::write(pty.slave, "#end#", 5) != 5) return {};
    return pty.readuntil("#end#");
  }
};

TEST_F(ConsoleTerminal, ColourSentOnlyWhenItChanges) {
  ASSERT_TRUE(pc::conisterminal());
  pc::textattr(pc::lightred);
  pc::cputs("a");
  pc::cputs("b");
  pc::textattr(pc::lightred);
  pc::cprintf("%c", 'c');
  pc::textattr(pc::yellow);
  pc::cputs("d");
  pc::outputs("e");
  pc::outprintf("%d", 7);
  pc::cputs("g");
  pc::textattr(pc::blink | pc::lightred);
  pc::cputs("h");
  pc::conrestore();
  EXPECT_EQ(seen(), "\x1b[0;91mabc\x1b[0;93md\x1b[0me7\x1b[0;93mg\x1b[0;91;5mh\x1b[0m");
}

// Progress lines as fast as a READY wait pushes them: a terminal gets at
// most one write a millisecond, and a line waits no longer than that.
TEST_F(ConsoleTerminal, PushedAtMostOncePerMillisecond) {
  using clock = std::chrono::steady_clock;
  pc::cputs("go");
  pc::conpush();
  const unsigned before = stdoutwrites;
  const auto t0 = clock::now();
  for (unsigned a = 0; a < 200; ++a) {
    pc::cprintf("\rAddress: %04Xh", a);
    pc::conpush();
  }
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(clock::now() - t0);
  EXPECT_LE(stdoutwrites - before, unsigned(ms.count()) + 1);
  std::this_thread::sleep_for(std::chrono::microseconds(1100));
  pc::cprintf("\rAddress: %04Xh", 200u);
  pc::conpush();
  out.restore();
  if (::write(pty.slave, "#end#", 5) != 5) FAIL();
  std::string text = pty.readuntil("#end#");
  std::string lines;
  for (unsigned a = 0; a <= 200; ++a) {
    char line[16];
    std::snprintf(line, sizeof line, "\rAddress: %04Xh", a);
    lines += line;
  }
  EXPECT_EQ(text, "\x1b[0;37mgo" + lines);
}

// Progress lines on a pipe as fast as a virtual-time run makes them: at
// most one write a millisecond (and one per 4 KB of text), every line
// there in order; the descriptor made non-blocking once at start, never
// around a write, and its flags back as they were at the end.
TEST(ConsolePipeWrites, AtMostOncePerMillisecondModeSetOnce) {
  using clock = std::chrono::steady_clock;
  fdtest::pipepair p;
  const int flags = ::fcntl(p.w, F_GETFL);
  fdtest::redirect out{STDOUT_FILENO, p.w};
  pc::coninit();
  EXPECT_TRUE(::fcntl(STDOUT_FILENO, F_GETFL) & O_NONBLOCK);
  const unsigned writes = stdoutwrites, setfl = stdoutsetfl;
  const auto t0 = clock::now();
  std::string lines;
  for (unsigned a = 0; a < 2000; ++a) {
    pc::cprintf("\rAddress: %04Xh", a);
    pc::conpush();
    char line[16];
    std::snprintf(line, sizeof line, "\rAddress: %04Xh", a);
    lines += line;
  }
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(clock::now() - t0);
  EXPECT_LE(stdoutwrites - writes, unsigned(ms.count()) + 1 + lines.size() / 4096);
  EXPECT_EQ(stdoutsetfl, setfl);
  pc::conrestore();
  EXPECT_EQ(::fcntl(STDOUT_FILENO, F_GETFL), flags);
  out.restore();
  EXPECT_EQ(p.drain(), lines);
}

// The terminal's open file is the shell's too: blocking again after the
// run, as it was before.
TEST_F(ConsoleTerminal, FlagsBackAsTheShellHadThem) {
  const int flags = ::fcntl(pty.slave, F_GETFL);
  EXPECT_TRUE(::fcntl(STDOUT_FILENO, F_GETFL) & O_NONBLOCK);
  pc::cputs("x");
  pc::conrestore();
  EXPECT_EQ(::fcntl(pty.slave, F_GETFL) & ~O_NONBLOCK, flags & ~O_NONBLOCK);
  EXPECT_FALSE(::fcntl(pty.slave, F_GETFL) & O_NONBLOCK);
  EXPECT_EQ(seen(), "\x1b[0;37mx\x1b[0m");
}

TEST_F(ConsoleTerminal, BlinkBitIgnoredWithBlinkModeOff) {
  pc::setblink(false);
  pc::textattr(pc::blink | pc::white);
  pc::cputs("x");
  pc::textattr(pc::white);
  pc::cputs("y");
  pc::conrestore();
  EXPECT_EQ(seen(), "\x1b[0;97mxy\x1b[0m");
}

TEST_F(ConsoleTerminal, ScreenAndCursorAndRestoreTwice) {
  pc::clrscr();
  pc::hidecursor();
  pc::outputs("z");
  pc::conrestore();
  pc::conrestore();
  EXPECT_EQ(seen(), "\x1b[2J\x1b[H\x1b[?25lz\x1b[?25h");
}

TEST_F(ConsoleTerminal, RestoreShowsCursorOnlyWhenHidden) {
  pc::hidecursor();
  pc::normalcursor();
  pc::textattr(pc::green);
  pc::cputs("q");
  pc::conrestore();
  EXPECT_EQ(seen(), "\x1b[?25l\x1b[?25h\x1b[0;32mq\x1b[0m");
}

// Output into a pipe: batch use.
class ConsolePipe : public ::testing::Test {
 protected:
  fdtest::pipepair pipe;
  fdtest::redirect out{STDOUT_FILENO, pipe.w};
  void SetUp() override { pc::coninit(); }
  std::string seen() {
    pc::conrestore();
    out.restore();
    return pipe.drain();
  }
};

TEST_F(ConsolePipe, NoEscapeSequencesAtAll) {
  EXPECT_FALSE(pc::conisterminal());
  pc::clrscr();
  pc::hidecursor();
  pc::textattr(pc::blink | pc::lightred);
  pc::cputs("Compare error !!!\r\n");
  pc::outputs("plain\n");
  pc::textattr(pc::lightgreen);
  pc::cprintf("READY %d\a\n\r", 1);
  pc::normalcursor();
  EXPECT_EQ(seen(), "Compare error !!!\r\nplain\nREADY 1\a\n\r");
}

TEST_F(ConsolePipe, ClearScreenStartsALineOfItsOwn) {
  pc::clrscr();
  pc::outputs("Press space...");
  pc::clrscr();
  pc::outputs("Extra options\n");
  pc::clrscr();
  pc::outputs("next");
  EXPECT_EQ(seen(), "Press space...\nExtra options\nnext");
}

TEST_F(ConsolePipe, CodePage437ShownAsUtf8) {
  pc::cputs(
      "100 \xE6s, 1\xF3n\xF3"
      "4, 20\xF8, \xB0\xDB\xC9\xCD\xBB, \x80\xFF.");
  EXPECT_EQ(seen(),
            "100 \u00B5s, 1\u2264n\u22644, 20\u00B0, \u2591\u2588\u2554\u2550\u2557, "
            "\u00C7\u00A0.");
}

TEST_F(ConsolePipe, FormatTranslatedArgumentsNot) {
  pc::cprintf("\xE6P '%s' %02hX\r\n", "caf\xC3\xA9-\xE6.bin", static_cast<unsigned short>(0xab));
  pc::outprintf("\xF3%s\xF3", "\xF3");
  EXPECT_EQ(seen(), "\u00B5P 'caf\xC3\xA9-\xE6.bin' AB\r\n\u2264\xF3\u2264");
}

TEST_F(ConsolePipe, LongTextKeepsItsOrder) {
  std::string expected;
  for (int i = 0; i < 3000; ++i) {
    std::string line = "line " + std::to_string(i) + "\n";
    if (i % 2)
      pc::outputs(line.c_str());
    else
      pc::cprintf("%s", line.c_str());
    expected += line;
  }
  std::string wide(5000, 'w');
  pc::cprintf("<%s>", wide.c_str());
  expected += "<" + wide + ">";
  EXPECT_EQ(seen(), expected);
}

// A reader that does not read (a pager that does not page): output goes
// on without waiting; the text is kept whole up to a megabyte, beyond it
// only progress lines that the next one covers are dropped; the reader,
// once back, gets the rest in order.
TEST_F(ConsolePipe, StalledReaderNeitherBlocksNorGrowsWithoutBound) {
  ASSERT_GT(::fcntl(pipe.w, F_SETPIPE_SZ, 4096), 0);
  std::mutex m;
  std::condition_variable cv;
  bool written = false, rescued = false;
  // Only if the output blocked: the pipe is read so that the test ends.
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> lock(m);
    if (cv.wait_for(lock, std::chrono::seconds(30), [&] { return written; })) return;
    rescued = true;
    char buf[4096];
    lock.unlock();
    while (::read(pipe.r, buf, sizeof buf) > 0) {
    }
  });
  pc::outputs("head\n");
  for (unsigned a = 0; a < 200000; ++a) {
    pc::outprintf("\rAddress: %05Xh", a);
    if (a == 100000) pc::outputs("\nmid\n");
  }
  pc::outputs("\ntail\n");
  {
    std::lock_guard<std::mutex> lock(m);
    written = true;
  }
  cv.notify_one();
  watchdog.join();
  ASSERT_FALSE(rescued) << "the output waited for its reader";
  std::string text;
  std::thread reader([&] {
    char buf[4096];
    ssize_t n;
    while ((n = ::read(pipe.r, buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
  });
  pc::conrestore();
  out.restore();
  pipe.closewrite();
  reader.join();
  EXPECT_EQ(text.rfind("head\n\rAddress: 00000h\rAddress: 00001h\rAddress: 00002h", 0), 0u);
  EXPECT_NE(text.find("\rAddress: 186A0h\nmid\n"), std::string::npos);
  const std::string end = "\rAddress: 30D3Fh\ntail\n";
  ASSERT_GE(text.size(), end.size());
  EXPECT_EQ(text.substr(text.size() - end.size()), end);
  EXPECT_LT(text.size(), 2u << 20) << "3.2 MB of progress lines kept for a reader that never read";
}

}  // namespace

// Standard error on the same open file as standard output (a shell's
// 2>&1) shares the non-blocking mode the run keeps there: a message longer
// than the pipe holds, written while its reader catches up, still arrives
// whole, after the console's text.
TEST(ConsolePipeWrites, MessageOnStandardErrorSharingTheOutputArrivesWhole) {
  fdtest::pipepair p;
  fdtest::redirect out{STDOUT_FILENO, p.w};
  fdtest::redirect err{STDERR_FILENO, p.w};
  pc::coninit();
  ASSERT_TRUE(::fcntl(STDERR_FILENO, F_GETFL) & O_NONBLOCK);
  std::string got;
  std::thread reader([&] {
    char buf[4096];
    ssize_t n;
    while ((n = ::read(p.r, buf, sizeof buf)) > 0) got.append(buf, static_cast<std::size_t>(n));
  });
  const std::string msg(256 * 1024, 'm');
  pc::outputs("before\n");
  pc::errprintf("%s\n", msg.c_str());
  pc::conrestore();
  err.restore();
  out.restore();
  p.closewrite();
  reader.join();
  EXPECT_EQ(got.size(), 7 + msg.size() + 1);
  EXPECT_EQ(got, "before\n" + msg + "\n");
}
