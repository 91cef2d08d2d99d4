// Ctrl-Break and the termination signals. The signal handlers only raise
// flags; the program's own handlers run at the next service call, the way
// DOS ran its Ctrl-Break hook, so a port sequence is never cut in two.
#include "platform/breaks.h"

#include <signal.h>

#include <csignal>

#include "platform/breakstate.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/progexit.h"

namespace pc {

namespace {

volatile std::sig_atomic_t breakpending = 0;
volatile std::sig_atomic_t termpending = 0;  // the signal number

void (*onbreak)() = nullptr;
void (*onterminate)(int) = nullptr;
bool inbreak = false;
bool interminate = false;
bool ending = false;  // the program is on its way out: no handler starts

struct saveddisposition {
  int signo;
  struct sigaction old;
};
saveddisposition saved[4] = {{SIGINT, {}}, {SIGTERM, {}}, {SIGHUP, {}}, {SIGPIPE, {}}};
bool installed = false;

extern "C" void breaksignal(int) { breakpending = 1; }
extern "C" void termsignal(int signo) { termpending = signo; }

// Marks a handler as running, also while it leaves by the program's end.
class running {
 public:
  explicit running(bool& flag) : flag_(flag) { flag_ = true; }
  ~running() { flag_ = false; }
  running(const running&) = delete;
  running& operator=(const running&) = delete;

 private:
  bool& flag_;
};

[[noreturn]] void endnow(int code) {
  conrestore();
  kbdrestore();
  progexit(code);
}

void install(int signo, void (*fn)(int), struct sigaction& old) {
  struct sigaction sa {};
  sa.sa_handler = fn;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: a blocked key read returns to look at the flags
  sigaction(signo, &sa, &old);
}

}  // namespace

void breakinit() {
  breakrestore();
  breakpending = 0;
  termpending = 0;
  inbreak = interminate = ending = false;
  install(SIGINT, breaksignal, saved[0].old);
  install(SIGTERM, termsignal, saved[1].old);
  install(SIGHUP, termsignal, saved[2].old);
  // A closed pipe must give a write error, not end the program in raw mode.
  install(SIGPIPE, SIG_IGN, saved[3].old);
  installed = true;
}

void setbreakhandler(void (*handler)()) {
  onbreak = handler;
  ending = false;
}

void setterminatehandler(void (*handler)(int signo)) {
  onterminate = handler;
  ending = false;
}

void servicecheck() {
  if (ending) {
    breakpending = 0;
    termpending = 0;
    return;
  }
  if (termpending && !interminate) {
    int signo = termpending;
    termpending = 0;
    running guard(interminate);
    if (onterminate) onterminate(signo);
    endnow(128 + signo);
  }
  if (breakpending) {
    breakpending = 0;
    if (inbreak || interminate) return;  // a second Ctrl-C is dropped
    running guard(inbreak);
    if (!onbreak) endnow(130);
    onbreak();
  }
}

void breaksoff() { ending = true; }

void breakrestore() {
  if (!installed) return;
  for (auto& s : saved) sigaction(s.signo, &s.old, nullptr);
  installed = false;
}

}  // namespace pc
