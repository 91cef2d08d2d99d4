// The console: console and standard-output text through one buffer on
// file descriptor 1, colours as ANSI SGR sequences on a terminal (sent only
// when the rendition changes), none at all when the output is redirected.
// Writing never waits for a slow reader (a pager, a full pipe) except at
// conflush, which the key waits and the exit call with the socket off:
// descriptor 1 is non-blocking for the run, its flags put back at the end.
// Text is pushed at most once a millisecond, so a progress line costs no
// system call on any kind of output.
#include "platform/console.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/breaks.h"
#include "platform/cp437.h"
#include "platform/files.h"
#include "platform/hostpc.h"
#include "platform/progname.h"
#include "platform/sgr.h"

namespace pc {

namespace {

constexpr int plain = -1;  // the terminal's own default rendition
constexpr std::size_t pushsize = 4096;  // text is written out in pieces this big
// Kept whole for a stalled reader up to this much; beyond it a progress
// line the next one covers is dropped, so a reader that never reads
// cannot grow the buffer without bound.
constexpr std::size_t keepsize = 1 << 20;
// How long the end waits for a terminal that has stopped reading to take
// the few bytes that show the cursor again and reset the colours.
constexpr int restorems = 100;

struct consolestate {
  bool terminal = false;
  bool escapes = false;   // colours and cursor sequences: a terminal that wants them
  // Progress lines held back (output not a terminal, or --batch): a log
  // gets only the last line of a pass, a batch run none.
  bool hold = false;
  bool batch = false;
  std::string held;       // the progress line not yet written
  bool blinkmode = true;  // the VGA's power-on setting
  bool cursorhidden = false;
  int attr = lightgray;
  int shown = plain;      // rendition last sent to the terminal
  bool linestart = true;  // the last byte out ended a line
  std::string out;        // bytes not yet written to fd 1
  bool stalled = false;   // the output took not all of them
  std::string scratch;    // text after translation
  uint64_t pushedat = 0;  // host ns of the last timed push
  bool modeset = false;   // fd 1 made non-blocking for the run (or found so)
  int savedflags = -1;    // its flags before, when the run changed them
  dev_t dev = 0;          // the file they belong to
  ino_t ino = 0;
};

consolestate con;
bool exithook = false;

// Descriptor 1 non-blocking, once: its open file may be shared with the
// shell (a terminal) or a pipeline, so the flags it had go back at
// conrestore.
void nonblocking() {
  if (con.modeset) return;
  con.modeset = true;
  const int flags = ::fcntl(STDOUT_FILENO, F_GETFL);
  if (flags < 0 || (flags & O_NONBLOCK)) return;
  struct stat st;
  if (::fstat(STDOUT_FILENO, &st) != 0) return;
  if (::fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK) != 0) return;
  con.savedflags = flags;
  con.dev = st.st_dev;
  con.ino = st.st_ino;
}

// The flags back, on the file they came from (descriptor 1 may have been
// put elsewhere since).
void blockingagain() {
  struct stat st;
  if (con.savedflags >= 0 && ::fstat(STDOUT_FILENO, &st) == 0 && st.st_dev == con.dev &&
      st.st_ino == con.ino)
    ::fcntl(STDOUT_FILENO, F_SETFL, con.savedflags);
  con.savedflags = -1;
  con.modeset = false;
}

// One write that never waits. The number of bytes taken, 0 when none fit
// now, -1 when the output is gone (a closed pipe, a full disk).
ssize_t writenow(const char* p, std::size_t n) {
  nonblocking();
  ssize_t k;
  do {
    k = ::write(STDOUT_FILENO, p, n);
  } while (k < 0 && errno == EINTR);
  if (k >= 0) return k;
  return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
}

// Writes what the output takes now; the rest stays buffered.
void push() {
  std::size_t done = 0;
  while (done < con.out.size()) {
    const ssize_t k = writenow(con.out.data() + done, con.out.size() - done);
    if (k < 0) {
      done = con.out.size();  // the text is lost, the run goes on
      break;
    }
    if (k == 0) break;
    done += static_cast<std::size_t>(k);
  }
  con.out.erase(0, done);
  con.stalled = !con.out.empty();
}

// Length of the progress line at the end of the unwritten text: from its
// last \r on, plain characters only. 0 when there is none.
std::size_t progresstail() {
  const std::size_t cr = con.out.rfind('\r');
  if (cr == std::string::npos) return 0;
  for (std::size_t i = cr + 1; i < con.out.size(); ++i)
    if (static_cast<unsigned char>(con.out[i]) < 0x20) return 0;
  return con.out.size() - cr;
}

// A progress line that a stalled reader has not taken is dropped when the
// next one covers it completely on the screen.
void dropcovered(std::string_view s) {
  if (s.empty() || s[0] != '\r') return;
  const std::size_t old = progresstail();
  if (old == 0) return;
  std::size_t len = 1;
  while (len < s.size() && s[len] != '\r' && s[len] != '\n') ++len;
  if (len >= old) con.out.resize(con.out.size() - old);
}

void append(std::string_view s) {
  if (!exithook) {
    exithook = true;
    std::atexit(conrestore);
  }
  if (con.stalled && con.out.size() >= keepsize) dropcovered(s);
  con.out.append(s);
  if (!s.empty()) con.linestart = s.back() == '\n';
  if (con.out.size() >= pushsize) push();
}

bool plaintext(std::string_view s) {
  for (const char c : s)
    if (static_cast<unsigned char>(c) < 0x20) return false;
  return true;
}

// The lines of one pass differ in their digits only: "\rAddress: 0010h",
// "\r0FFFh Max t:  1.0 ms"; a prompt such as READY has another shape.
std::string shape(std::string_view s) {
  std::string k;
  for (const char c : s.substr(0, 7)) k += std::isxdigit(static_cast<unsigned char>(c)) ? '#' : c;
  return k;
}

// A progress line starts with \r and holds nothing else that moves the
// cursor; the next one overwrites it. Held, it is replaced by the next of
// its pass,
// grows by plain text after it (the EPROM write's Max t), and is written
// when other text follows, unless that text starts a line anew in a batch
// run, which writes no progress line at all.
void put(std::string_view s) {
  if (!con.hold) {
    append(s);
    return;
  }
  if (s.size() > 1 && s[0] == '\r' && plaintext(s.substr(1))) {
    if (!con.held.empty() && shape(s) != shape(con.held) && !con.batch) append(con.held);
    con.held.assign(s);
    return;
  }
  if (!con.held.empty() && !s.empty() && plaintext(s)) {
    con.held.append(s);
    return;
  }
  if (!con.held.empty() && !(con.batch && !s.empty() && (s[0] == '\r' || s[0] == '\n')))
    append(con.held);
  con.held.clear();
  append(s);
}

// Held text goes out before a key wait or the end: it is the prompt.
void putheld() {
  if (con.held.empty()) return;
  append(con.held);
  con.held.clear();
}

// Only here does the output wait for its reader. A signal still takes
// effect at once: Ctrl-C and the terminate handler run from here, and once
// the program is ending, one abandons the text that is left: how many
// bytes, 0 when all went out.
std::size_t flushall() {
  putheld();
  for (;;) {
    push();
    if (con.out.empty() || endasked()) break;
    pollfd pfd{STDOUT_FILENO, POLLOUT, 0};
    if (pollsignals(&pfd, 1, -1) < 0 && errno == EINTR) {
      if (endasked()) break;
      servicecheck();
    }
  }
  const std::size_t left = con.out.size();
  con.out.clear();
  return left;
}

// The bytes alone, when the end gave up the text before them: a short
// wait for the terminal, then the text it holds unread is dropped to make
// room, since a hidden cursor or a colour left on would outlast the run in
// the user's shell.
void restorenow(std::string_view seq) {
  std::size_t done = 0;
  const auto out = [&] {  // true once all is out, or the output is gone
    while (done < seq.size()) {
      const ssize_t k = writenow(seq.data() + done, seq.size() - done);
      if (k < 0) return true;
      if (k == 0) return false;
      done += static_cast<std::size_t>(k);
    }
    return true;
  };
  if (out()) return;
  pollfd pfd{STDOUT_FILENO, POLLOUT, 0};
  ::poll(&pfd, 1, restorems);
  if (out()) return;
  ::tcflush(STDOUT_FILENO, TCOFLUSH);
  out();
}

int visible(int attr) { return attr & (con.blinkmode ? 0x8F : 0x0F); }

void render(int want) {
  if (!con.escapes || want == con.shown) return;
  if (want == plain)
    put("\x1b[0m");
  else
    put(sgrfor(want, con.blinkmode));
  con.shown = want;
}

void text(int rendition, const char* s, std::size_t n) {
  render(rendition);
  con.scratch.clear();
  cp437append(con.scratch, s, n);
  put(con.scratch);
}

// The format is translated, the arguments are not: a file name's bytes
// reach the terminal as they are.
int formatted(int rendition, const char* fmt, va_list ap) {
  servicecheck();
  std::string f;
  cp437append(f, fmt, std::strlen(fmt));
  va_list again;
  va_copy(again, ap);
  char small[512];
  int n = std::vsnprintf(small, sizeof small, f.c_str(), ap);
  if (n >= 0) {
    render(rendition);
    if (static_cast<std::size_t>(n) < sizeof small) {
      put(std::string_view(small, static_cast<std::size_t>(n)));
    } else {
      std::string big(static_cast<std::size_t>(n) + 1, '\0');
      std::vsnprintf(big.data(), big.size(), f.c_str(), again);
      big.resize(static_cast<std::size_t>(n));
      put(big);
    }
  }
  va_end(again);
  return n;
}

}  // namespace

std::string sgrfor(int attr, bool blinkmode) {
  std::string s = "\x1b[0;" + std::to_string(sgrcolour(attr & 0x0F));
  if (blinkmode && (attr & blink)) s += ";5";
  s += 'm';
  return s;
}

// The whole state starts anew in one assignment, so a member added later
// cannot keep a value from an earlier run of the same process (tests).
void coninit() {
  conflush();
  blockingagain();
  con = consolestate{};
  con.terminal = ::isatty(STDOUT_FILENO) == 1;
  nonblocking();
  con.escapes = con.terminal;
}

// NO_COLOR (any value) and TERM=dumb: no escape sequence at all, as when
// the output is redirected. A batch run writes none either.
void constyle(bool batch) {
  const char* term = std::getenv("TERM");
  const bool dumb = term && std::strcmp(term, "dumb") == 0;
  con.escapes = con.terminal && !batch && !std::getenv("NO_COLOR") && !dumb;
  con.batch = batch;
  con.hold = batch || !con.terminal;
}

// At every end, also when the terminal has stopped reading: what of the
// restore sequence the flush gave up goes out on its own.
void conrestore() {
  std::string seq;
  if (con.escapes && con.shown != plain) seq += "\x1b[0m";
  if (con.cursorhidden) seq += "\x1b[?25h";
  render(plain);
  if (con.cursorhidden) {
    put("\x1b[?25h");
    con.cursorhidden = false;
  }
  const std::size_t left = flushall();
  if (left > 0 && !seq.empty())
    restorenow(std::string_view(seq).substr(seq.size() - std::min(left, seq.size())));
  blockingagain();
}

// After a stop the shell may have made the shared terminal blocking again.
void conresumed() {
  if (!con.modeset) return;
  const int flags = ::fcntl(STDOUT_FILENO, F_GETFL);
  if (flags < 0 || (flags & O_NONBLOCK)) return;
  if (::fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK) != 0 || con.savedflags >= 0) return;
  struct stat st;
  if (::fstat(STDOUT_FILENO, &st) != 0) return;
  con.savedflags = flags;
  con.dev = st.st_dev;
  con.ino = st.st_ino;
}

void textattr(int attr) { con.attr = attr; }

int textattrnow() { return con.attr; }

void cputs(const char* s) {
  servicecheck();
  text(visible(con.attr), s, std::strlen(s));
}

int cprintf(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int n = formatted(visible(con.attr), fmt, ap);
  va_end(ap);
  return n;
}

void outputs(const char* s) {
  servicecheck();
  text(plain, s, std::strlen(s));
}

int outprintf(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int n = formatted(plain, fmt, ap);
  va_end(ap);
  return n;
}

// Redirected output has no screen to clear; a new page at least starts on
// a line of its own.
void clrscr() {
  servicecheck();
  if (con.escapes)
    put("\x1b[2J\x1b[H");
  else if (!con.linestart)
    put("\n");
}

void clreol() {
  servicecheck();
  if (!con.escapes) return;
  render(visible(con.attr));
  put("\x1b[K");
}

void hidecursor() {
  if (!con.escapes) return;
  put("\x1b[?25l");
  con.cursorhidden = true;
}

void normalcursor() {
  if (!con.escapes) return;
  put("\x1b[?25h");
  con.cursorhidden = false;
}

void setblink(bool on) { con.blinkmode = on; }

// A terminal shows at most a thousand pushes a second anyway, and a pipe
// or a file is read in pieces; each push is a system call, and a READY
// wait or a virtual-time run asks for one per byte.
void conpush() {
  if (con.out.empty()) return;
  if (con.out.size() < pushsize) {
    const uint64_t t = hostns();
    if (t - con.pushedat < 1000000) return;
    con.pushedat = t;
  }
  push();
}

void conflush() { flushall(); }

bool conisterminal() { return con.terminal; }

// Standard error is often the very terminal standard output is, through
// the same open file (a shell's 2>&1, or both inherited from it), and so
// shares the non-blocking mode the run keeps on standard output: a message
// written while the terminal catches up would be refused in part. It goes
// out after the console's text and waits for its reader as that does.
int errprintf(const char* fmt, ...) {
  conflush();
  va_list ap;
  va_start(ap, fmt);
  va_list again;
  va_copy(again, ap);
  const int n = std::vsnprintf(nullptr, 0, fmt, ap);
  va_end(ap);
  if (n <= 0) {
    va_end(again);
    return n;
  }
  std::string s(static_cast<std::size_t>(n) + 1, '\0');
  std::vsnprintf(s.data(), s.size(), fmt, again);
  va_end(again);
  s.resize(static_cast<std::size_t>(n));
  std::fflush(stderr);
  std::size_t done = 0;
  while (done < s.size()) {
    const ssize_t k = ::write(STDERR_FILENO, s.data() + done, s.size() - done);
    if (k > 0) {
      done += static_cast<std::size_t>(k);
      continue;
    }
    if (k < 0 && errno == EINTR) continue;
    if (k == 0 || (errno != EAGAIN && errno != EWOULDBLOCK) || endasked()) break;
    pollfd pfd{STDERR_FILENO, POLLOUT, 0};
    if (pollsignals(&pfd, 1, -1) < 0 && errno == EINTR) {
      if (endasked()) break;
      servicecheck();
    }
  }
  return n;
}

void fileproblem(const char* name, const std::string& why) {
  errprintf("%s: %s: %s\n", progname(), name, why.c_str());
}

}  // namespace pc
