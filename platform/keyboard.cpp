// The keyboard on standard input: raw mode on a terminal, escape sequences
// of arrow and function keys folded into one key, a lone ESC told from the
// start of a sequence by a short wait, the terminal asked for a waiting
// key at most once a millisecond. Redirected input is read as it is; its
// end answers every read with ESC.
#include "platform/keyboard.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstddef>
#include <cstdlib>
#include <iterator>

#include "platform/breaks.h"
#include "platform/console.h"
#include "platform/hostpc.h"
#include "platform/outcome.h"

namespace pc {

namespace {

// The bytes of one escape sequence leave a terminal together; a lone ESC
// is one that nothing follows within this time.
constexpr int followms = 30;

// The READY waits test for ESC between every two reads of the line. On a
// terminal each test is a system call that costs more than the read it
// sits between; asked at most this often, a key is still seen within a
// millisecond.
constexpr uint64_t askns = 1000000;
// In a tight loop (the last look was under a millisecond ago) the clock
// is read only every this many tests: a READY wait makes millions of
// them, and reading it costs more than the test. A wait in between ends
// the skipping (kbdwaited), so a slow loop still sees a key at once.
constexpr unsigned clockevery = 32;

struct keyboardstate {
  bool terminal = false;
  bool raw = false;
  termios saved{};
  termios rawmodes{};
  unsigned char buf[256] = {};
  std::size_t head = 0;
  std::size_t tail = 0;
  bool ended = false;  // end of input, or a hung-up terminal
  bool asked = false;
  uint64_t askedat = 0;  // host ns of the terminal's last key test
  unsigned skipped = 0;  // tests left before the clock is read again
  int pushed[16] = {};
  int npushed = 0;
};

keyboardstate kb;
bool exithook = false;

// The end of a raw terminal's input is its hang-up: closing a pseudo-
// terminal's master wakes the key read before the kernel sends the
// SIGHUP, so the signal cannot be waited for; the end stands for it.
bool inputgone() {
  if (kb.raw && !kb.ended) hungup();
  kb.ended = true;
  return false;
}

// With --batch nobody is at the keys: every wait goes on at once with a
// key that is none of the answers (not ESC, not Y, O, A or R).
constexpr int batchkey = 'N';

// True when a byte is buffered, reading if needed within timeoutms (-1:
// wait as long as it takes, 0: only what is there now).
bool fill(int timeoutms) {
  if (kb.head < kb.tail) return true;
  if (kb.ended) return false;
  kb.head = kb.tail = 0;
  for (;;) {
    pollfd pfd{STDIN_FILENO, POLLIN, 0};
    int r = pollsignals(&pfd, 1, timeoutms);
    if (r < 0) {
      if (errno == EINTR) {
        servicecheck();
        continue;
      }
      return inputgone();
    }
    if (r == 0) return false;
    ssize_t n = ::read(STDIN_FILENO, kb.buf, sizeof kb.buf);
    if (n > 0) {
      kb.tail = static_cast<std::size_t>(n);
      return true;
    }
    if (n < 0 && errno == EINTR) {
      servicecheck();
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    return inputgone();
  }
}

int take() { return kb.buf[kb.head++]; }

int peek() { return kb.buf[kb.head]; }

int readkey() {
  if (kb.npushed > 0) return kb.pushed[--kb.npushed];
  if (batchmode()) return batchkey;
  if (!fill(-1)) {
    // A hang-up's SIGHUP (pending, or made up by inputgone) goes before the
    // ESC that the end makes up.
    servicecheck();
    return esckey;
  }
  int b = take();
  if (b != esckey) return b;
  // Redirected input has no typing pauses: only bytes already there count.
  int wait = kb.terminal ? followms : 0;
  if (!fill(wait)) return esckey;
  int next = peek();
  if (next == '[') {
    // CSI: parameter and intermediate bytes up to a final byte 40h-7Eh.
    take();
    while (fill(wait)) {
      int c = take();
      if (c >= 0x40 && c <= 0x7E) break;
    }
    return extkey;
  }
  if (next == 'O') {
    // SS3: one more byte names the key.
    take();
    if (fill(wait)) take();
    return extkey;
  }
  return esckey;  // the other byte is the next key
}

}  // namespace

void kbdinit() {
  kbdrestore();
  kb = keyboardstate{};
  kb.terminal = ::isatty(STDIN_FILENO) == 1;
  if (batchmode() || !kb.terminal || ::tcgetattr(STDIN_FILENO, &kb.saved) != 0) return;
  termios t = kb.saved;
  t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  t.c_lflag |= ISIG;
  t.c_iflag &= ~static_cast<tcflag_t>(IXON);
  // Ctrl-C stays the one signal key: Ctrl-\ and Ctrl-Z would end or stop
  // the run with the socket powered and the terminal raw; they are keys.
  t.c_cc[VQUIT] = _POSIX_VDISABLE;
  t.c_cc[VSUSP] = _POSIX_VDISABLE;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  if (::tcsetattr(STDIN_FILENO, TCSANOW, &t) != 0) return;
  kb.rawmodes = t;
  kb.raw = true;
  if (!exithook) {
    exithook = true;
    std::atexit(kbdrestore);
  }
}

void kbdrestore() {
  if (!kb.raw) return;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &kb.saved);
  kb.raw = false;
}

// Only in the foreground: a job sent on in the background must not take
// the terminal from the shell.
void kbdreraw() {
  if (kb.raw && ::tcgetpgrp(STDIN_FILENO) == ::getpgrp())
    ::tcsetattr(STDIN_FILENO, TCSANOW, &kb.rawmodes);
}

bool kbhit() {
  servicecheck();
  conpush();
  if (kb.npushed > 0 || kb.head < kb.tail) return true;
  if (batchmode()) return false;
  if (kb.terminal && !kb.ended) {
    if (kb.skipped > 0) {
      --kb.skipped;
      return false;
    }
    const uint64_t t = hostns();
    if (kb.asked && t - kb.askedat < askns) {
      kb.skipped = clockevery - 1;   // a tight loop: the clock only now and then
      return false;
    }
    kb.asked = true;
    kb.askedat = t;
  }
  return fill(0);
}

bool keywaiting() {
  servicecheck();
  conpush();
  if (kb.npushed > 0 || kb.head < kb.tail) return true;
  if (batchmode()) return false;
  if (!kb.terminal || kb.ended) return kbhit();
  pollfd pfd{STDIN_FILENO, POLLIN, 0};
  int r = pollsignals(&pfd, 1, 0);
  if (r == 0) return false;
  if (r > 0 && pfd.revents == POLLIN) return true;
  return kbhit();  // a hang-up, an error or a signal: as kbhit finds it
}

// A wait lets time pass: the test after it looks at the clock, so a loop
// that tests once per pulse or step sees a key at once.
void kbdwaited() { kb.skipped = 0; }

bool inputended() {
  if (batchmode()) return kb.npushed == 0;
  return !kb.terminal && kb.ended && kb.npushed == 0 && kb.head == kb.tail;
}

int getch() {
  servicecheck();
  conflush();
  return readkey();
}

int getche() {
  int key = getch();
  bool shown =
      key == '\r' || key == '\n' || key == '\b' || key == '\t' || (key >= 0x20 && key != 0x7F);
  // The key's byte goes out as it came in, so typed UTF-8 stays whole.
  if (shown && !batchmode()) cprintf("%c", key);
  return key;
}

void ungetch(int key) {
  if (kb.npushed < static_cast<int>(std::size(kb.pushed))) kb.pushed[kb.npushed++] = key;
}

}  // namespace pc
