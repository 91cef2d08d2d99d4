// Ctrl-Break and the termination signals. The signal handlers only raise
// flags; the program's own handlers run at the next service call, the way
// DOS ran its Ctrl-Break hook, so a port sequence is never cut in two.
// The job-control stops are ignored: a stopped run would hold the socket
// powered. After a SIGCONT (SIGSTOP cannot be caught) the terminal is put
// back into raw mode, since the shell set its own modes meanwhile.
#include "platform/breaks.h"

#include <poll.h>
#include <signal.h>

#include <cerrno>
#include <csignal>
#include <initializer_list>

#include "platform/breakstate.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/progexit.h"

namespace pc {

namespace {

volatile std::sig_atomic_t breakpending = 0;
volatile std::sig_atomic_t termpending = 0;  // the signal number
volatile std::sig_atomic_t contpending = 0;

void (*onbreak)() = nullptr;
void (*onterminate)(int) = nullptr;
int (*faultcheck)() = nullptr;
bool inbreak = false;
bool interminate = false;
bool ending = false;  // the program is on its way out: no handler starts
bool terminated = false;  // a termination signal was taken
bool latesignal = false;  // a signal came while the program was ending

struct saveddisposition {
  int signo;
  struct sigaction old;
};
// The dispositions install replaced, each signal once, for breakrestore.
saveddisposition saved[NSIG];
int nsaved = 0;
// Every other signal whose default would end the run with the socket as
// it is ends it the way SIGTERM does.
constexpr int terminating[] = {SIGTERM, SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
                               SIGVTALRM, SIGPROF, SIGIO,  SIGPWR,  SIGXCPU};
// The signals whose handler the program runs; pollsignals lets only these in.
sigset_t handled;

extern "C" void breaksignal(int) { breakpending = 1; }
extern "C" void termsignal(int signo) { termpending = signo; }
extern "C" void contsignal(int) { contpending = 1; }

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

void install(int signo, void (*fn)(int)) {
  struct sigaction sa {};
  sa.sa_handler = fn;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: a blocked key read returns to look at the flags
  saveddisposition& s = saved[nsaved++];
  s.signo = signo;
  sigaction(signo, &sa, &s.old);
  if (fn != SIG_IGN) sigaddset(&handled, signo);
}

bool pending() { return breakpending || termpending || contpending; }

}  // namespace

bool breaksin() { return nsaved > 0; }

void breakinit() {
  breakrestore();
  breakpending = 0;
  termpending = 0;
  contpending = 0;
  inbreak = interminate = ending = terminated = latesignal = false;
  install(SIGINT, breaksignal);
  for (int signo : terminating) install(signo, termsignal);
  // A closed pipe or a file grown past its limit must give a write error,
  // not end the program in raw mode.
  install(SIGPIPE, SIG_IGN);
  install(SIGXFSZ, SIG_IGN);
  for (int signo : {SIGTSTP, SIGTTIN, SIGTTOU}) install(signo, SIG_IGN);
  install(SIGCONT, contsignal);
}

void setbreakhandler(void (*handler)()) {
  onbreak = handler;
  ending = false;
}

int earlyend(int code) {
  const int signo = termpending ? static_cast<int>(termpending) : breakpending ? SIGINT : 0;
  if (!signo) return code;
  breakrestore();
  std::raise(signo);
  return 128 + signo;  // a signal the program was started with ignoring
}

void setfaultcheck(int (*check)()) { faultcheck = check; }

void setterminatehandler(void (*handler)(int code)) {
  onterminate = handler;
  ending = false;
}

void servicecheck() {
  if (contpending) {
    contpending = 0;
    kbdreraw();
    conresumed();
  }
  if (ending) {
    if (breakpending || termpending) latesignal = true;
    breakpending = 0;
    termpending = 0;
    return;
  }
  if (faultcheck && !interminate) {
    if (const int code = faultcheck()) {
      faultcheck = nullptr;
      running guard(interminate);
      if (onterminate) onterminate(code);
      endnow(code);
    }
  }
  if (termpending && !interminate) {
    int signo = termpending;
    termpending = 0;
    terminated = true;
    running guard(interminate);
    if (onterminate) onterminate(128 + signo);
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

void hungup() {
  if (sigismember(&handled, SIGHUP) && !termpending) termpending = SIGHUP;
}

void breaksoff() { ending = true; }

bool endasked() { return terminated || latesignal || (ending && (breakpending || termpending)); }

// The handled signals are held back from the check of the flags until
// ppoll lets them in, so one that comes just before the wait still ends it.
// A look that does not wait cannot miss one: the next service call takes
// it, and the key test saves two system calls.
int pollsignals(pollfd* fds, nfds_t n, int timeoutms) {
  if (timeoutms == 0) return ::poll(fds, n, 0);
  sigset_t old;
  sigprocmask(SIG_BLOCK, &handled, &old);
  int r;
  if (pending()) {
    r = -1;
  } else {
    timespec ts{timeoutms / 1000, (timeoutms % 1000) * 1000000L};
    r = ::ppoll(fds, n, timeoutms < 0 ? nullptr : &ts, &old);
  }
  const int err = r < 0 ? (pending() ? EINTR : errno) : 0;
  sigprocmask(SIG_SETMASK, &old, nullptr);
  if (r < 0) errno = err;
  return r;
}

void breakrestore() {
  for (int i = 0; i < nsaved; ++i) sigaction(saved[i].signo, &saved[i].old, nullptr);
  nsaved = 0;
  sigemptyset(&handled);
}

}  // namespace pc
