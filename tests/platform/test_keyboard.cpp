// The keyboard: escape sequences as one key, a lone ESC, ESC before another
// key, the end of redirected input, push-back, echo, the raw mode and how
// often a terminal is asked for a waiting key.
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/timebase.h"
#include "test_console_fds.h"

// The test program is linked with poll and ppoll wrapped: every poll of
// standard input, the system call behind a key test, is counted here.
std::atomic<unsigned> stdinpolls{0};

extern "C" int __real_poll(pollfd* fds, nfds_t n, int timeout);
extern "C" int __wrap_poll(pollfd* fds, nfds_t n, int timeout) {
  if (n > 0 && fds[0].fd == STDIN_FILENO) ++stdinpolls;
  return __real_poll(fds, n, timeout);
}

extern "C" int __real_ppoll(pollfd* fds, nfds_t n, const timespec* timeout, const sigset_t* mask);
extern "C" int __wrap_ppoll(pollfd* fds, nfds_t n, const timespec* timeout, const sigset_t* mask) {
  if (n > 0 && fds[0].fd == STDIN_FILENO) ++stdinpolls;
  return __real_ppoll(fds, n, timeout, mask);
}

namespace {

std::vector<int> keys(int n) {
  std::vector<int> k;
  for (int i = 0; i < n; ++i) k.push_back(pc::getch());
  return k;
}

// Up to n keys from a terminal, each read only once the key test sees it,
// all within a few seconds: a key the terminal keeps to itself (XON/XOFF
// left on) fails the test in seconds instead of blocking it.
std::vector<int> termkeys(int n) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  std::vector<int> k;
  while (static_cast<int>(k.size()) < n) {
    if (pc::kbhit()) {
      k.push_back(pc::getch());
      continue;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now()).count();
    if (left <= 0) break;
    pollfd p{STDIN_FILENO, POLLIN, 0};
    ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 10)));
  }
  return k;
}

class KeysFromPipe : public ::testing::Test {
 protected:
  fdtest::pipepair in;
  fdtest::redirect redir{STDIN_FILENO, in.r};
  void TearDown() override { pc::kbdrestore(); }
};

TEST_F(KeysFromPipe, SequencesLoneEscAndEndOfInput) {
  struct row {
    const char* name;
    std::string bytes;
    std::vector<int> expected;
  };
  const std::vector<row> rows = {
      {"arrow", "\x1b[A", {pc::extkey}},
      {"function key with parameters", "\x1b[15;2~x", {pc::extkey, 'x'}},
      {"SS3 key", "\x1bOPy", {pc::extkey, 'y'}},
      {"ESC before a letter", "\x1bxz", {pc::esckey, 'x', 'z'}},
      {"two ESC", "\x1b\x1b", {pc::esckey, pc::esckey}},
      {"ESC last", "a\x1b", {'a', pc::esckey}},
      {"ESC bracket cut short", "\x1b[1", {pc::extkey}},
      {"control keys", "\x11\x13\r", {17, 19, '\r'}},
      {"high bytes", "\xC3\xA9", {0xC3, 0xA9}},
  };
  for (const auto& r : rows) {
    fdtest::pipepair p;
    fdtest::redirect one{STDIN_FILENO, p.r};
    p.write(r.bytes);
    p.closewrite();
    pc::kbdinit();
    EXPECT_EQ(keys(static_cast<int>(r.expected.size())), r.expected) << r.name;
    EXPECT_FALSE(pc::kbhit()) << r.name;
    EXPECT_EQ(pc::getch(), pc::esckey) << r.name;
    EXPECT_EQ(pc::getch(), pc::esckey) << r.name;
  }
}

TEST_F(KeysFromPipe, KeyWaitingOnlyWhenBytesAreThere) {
  pc::kbdinit();
  EXPECT_FALSE(pc::kbhit());
  in.write("q");
  EXPECT_TRUE(pc::kbhit());
  EXPECT_TRUE(pc::kbhit());
  EXPECT_EQ(pc::getch(), 'q');
  EXPECT_FALSE(pc::kbhit());
}

TEST_F(KeysFromPipe, PushedBackKeyComesFirst) {
  in.write("b");
  in.closewrite();
  pc::kbdinit();
  pc::ungetch('a');
  EXPECT_TRUE(pc::kbhit());
  EXPECT_EQ(keys(2), (std::vector<int>{'a', 'b'}));
  pc::ungetch('c');
  EXPECT_TRUE(pc::kbhit());
  EXPECT_EQ(pc::getch(), 'c');
  EXPECT_FALSE(pc::kbhit());
}

TEST_F(KeysFromPipe, EchoGoesThroughTheConsole) {
  fdtest::pipepair out;
  fdtest::redirect redirout{STDOUT_FILENO, out.w};
  pc::coninit();
  pc::cputs("? ");
  in.write("o\x1b[B\xE6");
  in.closewrite();
  pc::kbdinit();
  EXPECT_EQ(pc::getche(), 'o');
  EXPECT_EQ(pc::getche(), pc::extkey);
  EXPECT_EQ(pc::getche(), 0xE6);
  EXPECT_EQ(pc::getche(), pc::esckey);
  pc::conrestore();
  redirout.restore();
  EXPECT_EQ(out.drain(), "? o\xE6");
}

TEST(KeysFromTerminal, RawModeAndBack) {
  fdtest::ptypair pty(false);
  fdtest::redirect redir{STDIN_FILENO, pty.slave};
  termios before{};
  ASSERT_EQ(::tcgetattr(pty.slave, &before), 0);
  pc::kbdinit();
  termios raw{};
  ASSERT_EQ(::tcgetattr(pty.slave, &raw), 0);
  EXPECT_FALSE(raw.c_lflag & ICANON);
  EXPECT_FALSE(raw.c_lflag & ECHO);
  EXPECT_TRUE(raw.c_lflag & ISIG);
  EXPECT_FALSE(raw.c_iflag & IXON);
  EXPECT_EQ(raw.c_cc[VINTR], before.c_cc[VINTR]);
  ASSERT_EQ(raw.c_cc[VQUIT], _POSIX_VDISABLE);  // else typing it would hang the test
  ASSERT_EQ(raw.c_cc[VSUSP], _POSIX_VDISABLE);
  EXPECT_EQ(raw.c_cc[VMIN], 1);
  EXPECT_EQ(raw.c_cc[VTIME], 0);
  EXPECT_EQ(raw.c_oflag, before.c_oflag);
  EXPECT_EQ(raw.c_iflag | IXON, before.c_iflag | IXON);

  pty.type("k\x1b[15~\x11\x13\x1c\x1a");
  EXPECT_EQ(termkeys(6), (std::vector<int>{'k', pc::extkey, 17, 19, 28, 26}));
  pty.type("\x1b");
  EXPECT_EQ(termkeys(1), (std::vector<int>{pc::esckey}));
  pty.type("\x1bOA\x1bm");
  EXPECT_EQ(termkeys(3), (std::vector<int>{pc::extkey, pc::esckey, 'm'}));
  EXPECT_FALSE(pc::kbhit());

  pc::kbdrestore();
  pc::kbdrestore();
  termios after{};
  ASSERT_EQ(::tcgetattr(pty.slave, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]);
  EXPECT_EQ(after.c_cc[VQUIT], before.c_cc[VQUIT]);
  EXPECT_EQ(after.c_cc[VSUSP], before.c_cc[VSUSP]);
}

TEST(KeysFromTerminal, AskedAtMostOncePerMillisecond) {
  using clock = std::chrono::steady_clock;
  fdtest::ptypair pty(false);
  fdtest::redirect redir{STDIN_FILENO, pty.slave};
  pc::kbdinit();
  // Key tests as fast as a READY wait makes them.
  const unsigned before = stdinpolls;
  const auto t0 = clock::now();
  int hits = 0;
  for (int i = 0; i < 200000; ++i) hits += pc::kbhit();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(clock::now() - t0);
  EXPECT_EQ(hits, 0);
  EXPECT_GE(stdinpolls - before, 1u);
  EXPECT_LE(stdinpolls - before, unsigned(ms.count()) + 1);

  // A key that has reached the terminal is seen a millisecond after the
  // last test, within the few tests between two looks at the clock.
  pty.type("k");
  pollfd p{pty.slave, POLLIN, 0};
  ASSERT_EQ(__real_poll(&p, 1, 10000), 1);
  std::this_thread::sleep_for(std::chrono::microseconds(1100));
  int tests = 1;
  while (!pc::kbhit() && tests <= 32) ++tests;
  EXPECT_LE(tests, 32);
  EXPECT_EQ(pc::getch(), 'k');
  EXPECT_FALSE(pc::kbhit());

  // A loop that waits between its tests (a pulse, a step's delay) sees a
  // key by the first test after the wait, tight tests before or not.
  for (int i = 0; i < 1000; ++i) pc::kbhit();
  pty.type("q");
  ASSERT_EQ(__real_poll(&p, 1, 10000), 1);
  pc::delayus(1100);
  EXPECT_TRUE(pc::kbhit());
  EXPECT_EQ(pc::getch(), 'q');
  pc::kbdrestore();
}

}  // namespace
