// The end-to-end harness: programs on a pseudo-terminal or on pipes, their
// output collected without ever blocking them.
#include "tests/e2e/harness.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

// Starts child programs on a pseudo-terminal, on descriptors the caller made, or on fresh pipes,
// and turns the way they end into one return code. Each way prepares a childcmd before the fork,
// so the child has little left to do but arrange its descriptors and exec. A ptyrun adds a reader
// thread that appends to out_ under m_ and signals cv_, while the test's thread searches that
// buffer in waitfor and awaits its end in finish. Both of these also ask waitingforkey, which
// looks into /proc, so that a program stuck at a prompt fails early instead of using up the
// deadline.
extern char** environ;

namespace e2e {

namespace {

using clock = std::chrono::steady_clock;

clock::time_point after(double seconds) {
  return clock::now() +
         std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(seconds));
}

// A deadline already past gives 0, because a negative timeout would make poll wait without end.
// The cast truncates, so 0.9 ms left gives 0 as well.
int remainingms(clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

// A program's argv and environment, made ready before the fork so that the
// child only has to exec.
struct childcmd {
  std::vector<std::string> args;
  std::vector<std::string> env;
  std::string dir;
  unsigned long filelimit;
  uid_t user;
  std::vector<char*> argv;
  std::vector<char*> envp;

  childcmd(const std::string& program, const std::vector<std::string>& a, const options& opt)
      : dir(opt.dir), filelimit(opt.filelimit), user(opt.user) {
    args.push_back(program);
    args.insert(args.end(), a.begin(), a.end());
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    setvar("TERM=xterm");
    for (const auto& e : opt.env) setvar(e);
    // argv and envp point into the strings of args and env, so they are filled after the last
    // change to either vector: growth could move the strings and leave the pointers dangling. A
    // copied childcmd would have the same trouble, its pointers still aiming at the source's
    // strings.
    for (auto& s : args) argv.push_back(s.data());
    argv.push_back(nullptr);
    for (auto& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
  }

  // The compared name keeps its '=', so TERM=xterm replaces TERM=vt100 but leaves TERMINFO=/x
  // alone; the entry must therefore contain one. Later calls win, which lets opt.env override the
  // TERM set here.
  void setvar(const std::string& entry) {
    auto name = entry.substr(0, entry.find('=') + 1);
    for (auto& e : env)
      if (e.compare(0, name.size(), name) == 0) {
        e = entry;
        return;
      }
    env.push_back(entry);
  }

  // In the child: signals as a fresh process has them, then the program.
  [[noreturn]] void exec() const {
    // An exec resets caught signals but keeps ignored ones and the blocked mask. Without this the
    // program would inherit the SIGPIPE that ignoresigpipe ignores in the parent, and the SIGTTOU
    // that asjob blocks.
    for (int s : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT}) ::signal(s, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (!dir.empty() && ::chdir(dir.c_str()) != 0) ::_exit(127);
    if (filelimit) {
      rlimit r{filelimit, filelimit};
      if (::setrlimit(RLIMIT_FSIZE, &r) != 0) ::_exit(127);
    }
    // The groups go first: once setresuid has given up root, the process may no longer change
    // them.
    if (user && (::setgroups(0, nullptr) != 0 || ::setresgid(user, user, user) != 0 ||
                 ::setresuid(user, user, user) != 0))
      ::_exit(127);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
};

// A program that stops reading its input must not end the test process.
void ignoresigpipe() { ::signal(SIGPIPE, SIG_IGN); }

// An exit with 3 gives 3, a death by SIGKILL gives 128 + 9 = 137.
int exitcode(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// In the child of forkpty, the session leader: it stays as the job's
// shell, the program runs in the foreground process group of its own.
// The shell ends with the program's code; once it is gone the kernel
// hangs up the job.
[[noreturn]] void asjob(const childcmd& cmd) {
  pid_t job = ::fork();
  if (job < 0) ::_exit(127);
  if (job == 0) {
    ::setpgid(0, 0);
    // After setpgid the job is in a background group, where tcsetpgrp raises SIGTTOU and would
    // stop it before the program starts. childcmd::exec empties the mask again.
    sigset_t ttou, old;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &old);
    ::tcsetpgrp(STDIN_FILENO, ::getpid());
    cmd.exec();
  }
  int status = 0;
  while (::waitpid(job, &status, 0) < 0 && errno == EINTR) {
  }
  ::_exit(exitcode(status));
}

// Waits for the child until the deadline; kills it after.
int reap(pid_t pid, clock::time_point deadline, bool& killed) {
  killed = false;
  int status = 0;
  for (;;) {
    // Asked before the clock is, so a child that has already ended gives its own code even when
    // the deadline has passed, as it can have after the loop in runpiped.
    pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) return exitcode(status);
    if (r < 0 && errno != EINTR) return -1;
    if (clock::now() >= deadline) break;
    ::usleep(2000);
  }
  killed = true;
  ::kill(pid, SIGKILL);
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return -1;
}

// True when the process sits in poll() on its standard input for input
// with no timeout: the keyboard read that only a typed key ends. Read from
// /proc (the parent may look into its own child); false when it cannot.
bool inkeyread(pid_t pid) {
  // The syscall file shows the call number and then its arguments: for poll the address of the
  // pollfd array, the count of entries and the timeout. A process not blocked in a call shows
  // "running" instead, so the four words cannot be read.
  std::string proc = "/proc/" + std::to_string(pid);
  std::ifstream f(proc + "/syscall");
  std::string word[4];
  if (!(f >> word[0] >> word[1] >> word[2] >> word[3])) return false;  // "running"
  unsigned long long v[4];
  for (int k = 0; k < 4; ++k) v[k] = std::strtoull(word[k].c_str(), nullptr, 0);
  // poll's timeout is an int: -1 shows as its 32 bits. Some architectures
  // have ppoll alone.
#ifdef SYS_poll
  const bool pollforever = v[0] == SYS_poll && static_cast<int>(v[3]) == -1;
#else
  const bool pollforever = false;
#endif
  // The third argument of ppoll is a pointer to the timeout, and null means none.
  bool forever = pollforever || (v[0] == SYS_ppoll && v[3] == 0);
  if (!forever || v[2] != 1) return false;
  // v[1] is an address in the other process, so the entry is read through its mem file at that
  // offset.
  pollfd pfd{};
  int mem = ::open((proc + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
  if (mem < 0) return false;
  bool got = ::pread(mem, &pfd, sizeof pfd, static_cast<off_t>(v[1])) == sizeof pfd;
  ::close(mem);
  return got && pfd.fd == STDIN_FILENO && (pfd.events & POLLIN);
}

}  // namespace

const char* programpath() { return VELTRO_BIN; }

std::vector<std::string> simoptions(const tempdir& dir) {
  return {"--sim", "--sim-time=virtual", "--sim-state=" + dir.file("chip.bin")};
}

std::string stripansi(std::string_view r) {
  std::string s;
  s.reserve(r.size());
  std::size_t i = 0;
  const std::size_t n = r.size();
  while (i < n) {
    if (r[i] != '\x1b') {
      s += r[i++];
      continue;
    }
    // Dropping the unfinished tail keeps the stripped text stable: more output extends it but does
    // not change what was there. waitfor depends on this, since matched_ is an offset into that
    // text.
    if (i + 1 >= n) break;
    std::size_t j = i + 2;
    if (r[i + 1] == '[') {
      while (j < n && !(r[j] >= 0x40 && r[j] <= 0x7E)) ++j;
      if (j >= n) break;
      i = j + 1;
    } else if (r[i + 1] == ']') {
      while (j < n && r[j] != '\a' && !(r[j] == '\x1b' && j + 1 < n && r[j + 1] == '\\')) ++j;
      if (j >= n) break;
      i = r[j] == '\a' ? j + 1 : j + 2;
    } else {
      // Intermediate bytes, then one final byte: ESC ( B moves i by 3, ESC 7 by 2.
      j = i + 1;
      while (j < n && r[j] >= 0x20 && r[j] <= 0x2F) ++j;
      if (j >= n) break;
      i = j + 1;
    }
  }
  return s;
}

// "10%\r20%\n" gives the one line "20%". A lone \r drops the whole line so far, so "abc\rX" gives
// "X" with no rest of the longer text. A last line without \n is kept unless it is empty.
std::vector<std::string> screenlines(std::string_view text) {
  std::vector<std::string> lines;
  std::string cur;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\n') {
      lines.push_back(cur);
      cur.clear();
    } else if (c == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') continue;
      cur.clear();
    } else if (c != '\a') {
      cur += c;
    }
  }
  if (!cur.empty()) lines.push_back(cur);
  return lines;
}

ptyrun::ptyrun(const std::string& program, const std::vector<std::string>& args,
               const options& opt) {
  ignoresigpipe();
  childcmd cmd(program, args, opt);
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  jobcontrol_ = opt.jobcontrol;
  pid_ = ::forkpty(&master_, nullptr, nullptr, &ws);
  if (pid_ < 0) throw std::runtime_error(std::string("forkpty: ") + std::strerror(errno));
  if (pid_ == 0) {
    // asjob does not return. pid_ is then the shell's, and the program has to be found through the
    // terminal's foreground process group.
    if (opt.jobcontrol) asjob(cmd);
    cmd.exec();
  }
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  thread_ = std::thread([this] { reader(); });
}

// The reader uses master_, so it is stopped and joined before the descriptor is closed. After
// hangup the thread is no longer joinable and master_ is -1, and both steps are skipped.
ptyrun::~ptyrun() {
  if (!reaped_) {
    ::kill(pid_, SIGKILL);
    while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
    }
  }
  {
    std::lock_guard lk(m_);
    stop_ = true;
  }
  if (thread_.joinable()) thread_.join();
  if (master_ >= 0) ::close(master_);
}

void ptyrun::reader() {
  char buf[4096];
  for (;;) {
    {
      std::lock_guard lk(m_);
      if (stop_) return;
    }
    pollfd p{master_, POLLIN, 0};
    // The 50 ms limit brings a quiet reader back to stop_, so a join does not hang on a silent
    // program. The lock is not held during poll or read.
    int r = ::poll(&p, 1, 50);
    if (r == 0 || (r < 0 && errno == EINTR)) continue;
    ssize_t n = r > 0 ? ::read(master_, buf, sizeof buf) : -1;
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    std::lock_guard lk(m_);
    if (n > 0) {
      out_.append(buf, static_cast<std::size_t>(n));
    } else {
      eof_ = true;  // the terminal's last holder has gone (EIO)
      cv_.notify_all();
      return;
    }
    cv_.notify_all();
  }
}

bool ptyrun::waitingforkey() {
  constexpr auto look = std::chrono::milliseconds(100);
  constexpr auto settle = std::chrono::milliseconds(500);
  auto now = clock::now();
  if (reaped_ || now - watch_.looked < look) return false;
  watch_.looked = now;
  std::size_t seen;
  {
    std::lock_guard lk(m_);
    seen = inputs_ + out_.size();
  }
  // A job's process group bears the program's own pid.
  bool inread = inkeyread(jobcontrol_ ? ::tcgetpgrp(master_) : pid_);
  // Both parts of seen only grow, so an equal sum means nothing was typed or printed since the
  // last look. The first look that finds the read starts the clock; a later one, at least 500 ms
  // on with the same sum, returns true. Callers must therefore keep asking.
  if (!inread || seen != watch_.seen || watch_.since == clock::time_point{}) {
    watch_.since = inread ? now : clock::time_point{};
    watch_.seen = seen;
    return false;
  }
  return now - watch_.since >= settle;
}

bool ptyrun::waitfor(std::string_view text, double seconds) {
  auto deadline = after(seconds);
  std::unique_lock lk(m_);
  for (;;) {
    // The whole buffer is stripped anew each time because a sequence may be split between two
    // reads. The search comes before the eof_ check, so text in the program's last output still
    // counts.
    std::string s = stripansi(out_);
    auto pos = s.find(text, matched_);
    if (pos != std::string::npos) {
      matched_ = pos + text.size();
      return true;
    }
    const char* why = nullptr;
    if (eof_) {
      why = "the program has ended";
    } else if (clock::now() >= deadline) {
      why = "the time ran out";
    } else {
      // waitingforkey locks m_ itself, and a std::mutex cannot be locked twice by one thread.
      lk.unlock();
      bool stuck = waitingforkey();
      lk.lock();
      if (stuck) why = "the program waits for a key that nothing will type";
    }
    if (why) {
      ADD_FAILURE() << "waiting for \"" << text << "\": " << why << "; its output:\n" << s;
      return false;
    }
    // A program at a prompt prints nothing and so wakes nobody; the 0.1 s limit lets waitingforkey
    // be asked again.
    cv_.wait_until(lk, std::min(deadline, after(0.1)));
  }
}

void ptyrun::send(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(master_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ADD_FAILURE() << "cannot type into the terminal: " << std::strerror(errno);
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
    // Counting the bytes restarts the settling time in waitingforkey.
    inputs_ += static_cast<std::size_t>(n);
  }
}

int ptyrun::finish(double seconds) {
  auto deadline = after(seconds);
  while (!reaped_) {
    pid_t r = ::waitpid(pid_, &status_, WNOHANG);
    if (r == pid_ || (r < 0 && errno != EINTR)) {
      status_ = r == pid_ ? exitcode(status_) : -1;
      reaped_ = true;
      break;
    }
    const char* why = nullptr;
    if (clock::now() >= deadline)
      why = "did not end in time";
    else if (waitingforkey())
      why = "waits for a key that nothing will type";
    if (why) {
      ::kill(pid_, SIGKILL);
      while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
      }
      status_ = -1;
      reaped_ = true;
      ADD_FAILURE() << "the program " << why << "; its output:\n" << text();
      break;
    }
    ::usleep(2000);
  }
  // The rest of the output is still on its way through the terminal.
  std::unique_lock lk(m_);
  // Bounded, because a process left behind could hold the terminal open and keep eof_ from coming.
  cv_.wait_until(lk, after(5.0), [this] { return eof_; });
  return status_;
}

bool ptyrun::waitkeyread(double seconds) {
  auto deadline = after(seconds);
  while (!inkeyread(pid_)) {
    if (clock::now() >= deadline) {
      ADD_FAILURE() << "the program never waited for a key; its output:\n" << text();
      return false;
    }
    ::usleep(2000);
  }
  return true;
}

// The reader is joined first so that it cannot poll a closed or reused descriptor. It stops
// without setting eof_, so that is done here; otherwise finish would wait out its 5 s. Call it
// once: a second join would throw.
void ptyrun::hangup() {
  {
    std::lock_guard lk(m_);
    stop_ = true;
  }
  thread_.join();
  ::close(master_);
  master_ = -1;
  std::lock_guard lk(m_);
  eof_ = true;
  ++inputs_;
  cv_.notify_all();
}

void ptyrun::signal(int signo) {
  if (reaped_) return;
  ++inputs_;
  if (!jobcontrol_) {
    ::kill(pid_, signo);
    return;
  }
  pid_t job = ::tcgetpgrp(master_);
  // Until the job has taken the foreground, the group there is the shell's own, which must not get
  // the signal. The minus sends it to the whole group.
  if (job > 0 && job != pid_) ::kill(-job, signo);
  else ADD_FAILURE() << "the job is not in the terminal's foreground";
}

termios ptyrun::modes() const {
  termios t{};
  if (::tcgetattr(master_, &t) != 0) ADD_FAILURE() << "tcgetattr: " << std::strerror(errno);
  return t;
}

void ptyrun::setmodes(const termios& t) {
  if (::tcsetattr(master_, TCSANOW, &t) != 0)
    ADD_FAILURE() << "tcsetattr: " << std::strerror(errno);
}

fdrun::fdrun(const std::string& program, const std::vector<std::string>& args, int in, int out,
             int err, const options& opt) {
  ignoresigpipe();
  childcmd cmd(program, args, opt);
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork");
  if (pid_ != 0) return;
  // Moved out of the way first, so that no dup2 overwrites another's source.
  int from[3] = {in, out, err};
  for (int& fd : from)
    if (fd >= 0) fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
  // dup2 clears close-on-exec on its copy, so 0 to 2 survive the exec while the duplicates from 10
  // up close.
  for (int k = 0; k < 3; ++k) {
    if (from[k] >= 0)
      ::dup2(from[k], k);
    else
      ::close(k);
  }
  cmd.exec();
}

fdrun::~fdrun() {
  if (reaped_) return;
  ::kill(pid_, SIGKILL);
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
}

int fdrun::finish(double seconds) {
  if (reaped_) return code_;
  bool killed = false;
  code_ = reap(pid_, after(seconds), killed);
  reaped_ = true;
  if (killed)
    ADD_FAILURE() << "the program did not end within " << static_cast<long>(seconds * 1000)
                  << " ms";
  return code_;
}

void fdrun::signal(int signo) {
  if (!reaped_) ::kill(pid_, signo);
}

std::string ptyrun::raw() const {
  std::lock_guard lk(m_);
  return out_;
}

std::string ptyrun::text() const { return stripansi(raw()); }

std::string ptyrun::screen() const {
  std::string r = raw();
  auto pos = r.rfind("\x1b[2J");
  return stripansi(pos == std::string::npos ? std::string_view(r)
                                            : std::string_view(r).substr(pos));
}

piperesult runpiped(const std::string& program, const std::vector<std::string>& args,
                    const std::optional<std::string>& input, const options& opt, double seconds) {
  ignoresigpipe();
  auto deadline = after(seconds);
  childcmd cmd(program, args, opt);
  int in[2] = {-1, -1}, out[2], err[2];
  if ((input && ::pipe2(in, O_CLOEXEC) != 0) || ::pipe2(out, O_CLOEXEC) != 0 ||
      ::pipe2(err, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe");
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    int stdinfd = input ? in[0] : ::open("/dev/null", O_RDONLY);
    ::dup2(stdinfd, STDIN_FILENO);
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    cmd.exec();
  }
  ::close(out[1]);
  ::close(err[1]);
  int tochild = -1;
  if (input) {
    ::close(in[0]);
    // Non-blocking, since a large input could otherwise block this write while the child blocks on
    // a full output pipe that nobody reads.
    tochild = in[1];
    ::fcntl(tochild, F_SETFL, O_NONBLOCK);
  }
  piperesult res;
  std::size_t sent = 0;
  int fromout = out[0], fromerr = err[0];
  char buf[4096];
  // Ends when both pipes report end of file, which needs the parent's own write ends closed above.
  while (fromout >= 0 || fromerr >= 0) {
    // Closing gives the child its end of input; an empty input gets there on the first pass.
    if (tochild >= 0 && sent == input->size()) {
      ::close(tochild);
      tochild = -1;
    }
    // poll skips entries with a negative descriptor, so finished pipes stay in the array as -1.
    pollfd p[3] = {{fromout, POLLIN, 0}, {fromerr, POLLIN, 0}, {tochild, POLLOUT, 0}};
    int r = ::poll(p, 3, remainingms(deadline));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    for (int k = 0; k < 2; ++k) {
      if (!p[k].revents) continue;
      ssize_t n = ::read(p[k].fd, buf, sizeof buf);
      if (n > 0) {
        (k == 0 ? res.out : res.err).append(buf, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(p[k].fd);
        (k == 0 ? fromout : fromerr) = -1;
      }
    }
    if (tochild >= 0 && p[2].revents) {
      ssize_t n = ::write(tochild, input->data() + sent, input->size() - sent);
      if (n > 0) {
        sent += static_cast<std::size_t>(n);
      } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
        ::close(tochild);  // it stopped reading: the rest is not wanted
        tochild = -1;
      }
    }
  }
  for (int fd : {fromout, fromerr, tochild})
    if (fd >= 0) ::close(fd);
  bool killed = false;
  res.code = reap(pid, deadline, killed);
  if (killed)
    ADD_FAILURE() << "the program did not end within " << static_cast<long>(seconds * 1000)
                  << " ms; its output:\n"
                  << res.out << res.err;
  return res;
}

}  // namespace e2e
