// The console: console and standard-output text through one buffer on
// file descriptor 1, colours as ANSI SGR sequences on a terminal (sent only
// when the rendition changes), none at all when the output is redirected.
#include "platform/console.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/breaks.h"
#include "platform/cp437.h"
#include "platform/sgr.h"

namespace pc {

namespace {

constexpr int plain = -1;  // the terminal's own default rendition
constexpr std::size_t bufsize = 4096;

struct consolestate {
  bool terminal = false;
  bool blinkmode = true;  // the VGA's power-on setting
  bool cursorhidden = false;
  int attr = lightgray;
  int shown = plain;      // rendition last sent to the terminal
  bool linestart = true;  // the last byte out ended a line
  std::string out;        // bytes not yet written to fd 1
  std::string scratch;    // text after translation
};

consolestate con;
bool exithook = false;

void writeall(const char* p, std::size_t n) {
  while (n > 0) {
    ssize_t k = ::write(STDOUT_FILENO, p, n);
    if (k > 0) {
      p += k;
      n -= static_cast<std::size_t>(k);
    } else if (k < 0 && errno == EINTR) {
      continue;
    } else if (k < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd pfd{STDOUT_FILENO, POLLOUT, 0};
      ::poll(&pfd, 1, -1);
    } else {
      return;  // a closed pipe or a full disk: the text is lost, the run goes on
    }
  }
}

void put(std::string_view s) {
  if (!exithook) {
    exithook = true;
    std::atexit(conrestore);
  }
  if (con.out.size() + s.size() > bufsize) conflush();
  con.out.append(s);
  if (!s.empty()) con.linestart = s.back() == '\n';
  if (con.out.size() >= bufsize) conflush();
}

int visible(int attr) { return attr & (con.blinkmode ? 0x8F : 0x0F); }

void render(int want) {
  if (!con.terminal || want == con.shown) return;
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

void coninit() {
  conflush();
  con.terminal = ::isatty(STDOUT_FILENO) == 1;
  con.blinkmode = true;
  con.cursorhidden = false;
  con.attr = lightgray;
  con.shown = plain;
  con.linestart = true;
}

void conrestore() {
  render(plain);
  if (con.cursorhidden) {
    put("\x1b[?25h");
    con.cursorhidden = false;
  }
  conflush();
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
  if (con.terminal)
    put("\x1b[2J\x1b[H");
  else if (!con.linestart)
    put("\n");
}

void clreol() {
  servicecheck();
  if (!con.terminal) return;
  render(visible(con.attr));
  put("\x1b[K");
}

void hidecursor() {
  if (!con.terminal) return;
  put("\x1b[?25l");
  con.cursorhidden = true;
}

void normalcursor() {
  if (!con.terminal) return;
  put("\x1b[?25h");
  con.cursorhidden = false;
}

void setblink(bool on) { con.blinkmode = on; }

void conflush() {
  if (con.out.empty()) return;
  writeall(con.out.data(), con.out.size());
  con.out.clear();
}

bool conisterminal() { return con.terminal; }

}  // namespace pc
