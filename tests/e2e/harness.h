// Running the programs the way a user or a batch file does: on a pseudo-
// terminal (80x25) with keys typed and the screen read back, or with piped
// standard input and captured standard output and error.
#pragma once
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/testkit.h"

namespace e2e {

// Generous: the tests run under the sanitizers on a loaded machine. A
// timeout only ever means a failure, never a measured speed.
constexpr double deftimeout = 60.0;

// The main edition built beside the tests.
const char* programpath();

// A fresh directory under /tmp, removed with its contents at the end.
class tempdir {
 public:
  const std::string& path() const { return path_; }
  std::string file(std::string_view name) const { return folder_.file(name); }

 private:
  testkit::tempfolder folder_{"veltro-e2e"};
  std::string path_ = folder_.path.string();
};

// The machine options of a run on the simulator, virtual time, with its
// state file in dir: never real hardware, never the user's home.
std::vector<std::string> simoptions(const tempdir& dir);

// Escape sequences (CSI, OSC, two- and three-byte ESC forms) removed;
// every other byte, UTF-8 included, kept. An unfinished sequence at the
// end is dropped.
std::string stripansi(std::string_view raw);

// Text as lines on a terminal: \n ends a line, \r\n too, and a \r inside
// a line starts it again (progress lines overwrite each other).
std::vector<std::string> screenlines(std::string_view text);

struct options {
  std::vector<std::string> env;  // NAME=value, added to or replacing ours
  std::string dir;               // working directory; empty: the current one
  // On a terminal: the program runs as a shell's foreground job, in a
  // process group of its own whose parent is in the same session, so that
  // job-control stops reach it as they do from a shell; signals go to the
  // job.
  bool jobcontrol = false;
  // Largest file the program may write, in bytes (a full disk, as far as
  // that file goes); 0: no limit.
  unsigned long filelimit = 0;
  // The user (and group of the same number) the program runs as, with no
  // supplementary groups; 0: the tests' own. Needs root.
  uid_t user = 0;
};

// One program on its own pseudo-terminal, its output collected in the
// background from the start.
class ptyrun {
 public:
  ptyrun(const std::string& program, const std::vector<std::string>& args, const options& opt = {});
  explicit ptyrun(const std::vector<std::string>& args, const options& opt = {})
      : ptyrun(programpath(), args, opt) {}
  ~ptyrun();
  ptyrun(const ptyrun&) = delete;
  ptyrun& operator=(const ptyrun&) = delete;

  // Waits until the stripped output holds text after the last match. Fails
  // (a test failure with the screen, and false) as soon as the text can no
  // longer come: the program has ended, or it sits at a key prompt that no
  // typed key is left for; else when the time runs out.
  bool waitfor(std::string_view text, double seconds = deftimeout);
  void send(std::string_view bytes);  // typed keys
  // Waits for the end and gives the return code (128 + n after signal n).
  // A program still running at the timeout, or waiting at a key prompt
  // that no typed key is left for, is killed: a test failure, -1.
  int finish(double seconds = deftimeout);
  void signal(int signo);
  // Waits until the program sits in a key read that only a key ends.
  bool waitkeyread(double seconds = deftimeout);
  // The terminal hangs up, as when its window is closed: the program, its
  // session leader, gets SIGHUP and the end of its input. The output it
  // writes after this is not seen.
  void hangup();
  // The terminal's modes as the program left them, and set from outside
  // as a shell does when a job stops.
  termios modes() const;
  void setmodes(const termios& t);

  std::string raw() const;     // output as sent
  std::string text() const;    // all output, stripped
  std::string screen() const;  // stripped, since the last clear screen
  pid_t pid() const { return pid_; }

 private:
  void reader();
  // True once the program has sat in a key read that waits without end,
  // with nothing typed or printed meanwhile, for a settling time (a key just
  // typed may still be on its way). Looks at most every 100 ms.
  bool waitingforkey();

  struct keywatch {
    std::chrono::steady_clock::time_point looked{}, since{};
    std::size_t seen = 0;
  };

  pid_t pid_ = -1;
  bool jobcontrol_ = false;
  int master_ = -1;
  bool reaped_ = false;
  int status_ = 0;
  std::size_t matched_ = 0;
  std::size_t inputs_ = 0;  // bytes typed and signals sent
  keywatch watch_;
  mutable std::mutex m_;
  std::condition_variable cv_;
  std::string out_;
  bool eof_ = false;
  bool stop_ = false;
  std::thread thread_;
};

// One program with standard descriptors the test made: in, out and err
// are given to it as fds 0, 1 and 2; -1 leaves that one closed.
class fdrun {
 public:
  fdrun(const std::string& program, const std::vector<std::string>& args, int in, int out,
        int err, const options& opt = {});
  fdrun(const std::vector<std::string>& args, int in, int out, int err, const options& opt = {})
      : fdrun(programpath(), args, in, out, err, opt) {}
  ~fdrun();
  fdrun(const fdrun&) = delete;
  fdrun& operator=(const fdrun&) = delete;
  // As ptyrun::finish.
  int finish(double seconds = deftimeout);
  void signal(int signo);
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
  int code_ = -1;
};

struct piperesult {
  int code = -1;  // -1: killed at the timeout
  std::string out;
  std::string err;
};

// Runs a program with the given standard input (nullopt: /dev/null) and
// pipes for its output, to its end or the timeout (then killed: a failure).
piperesult runpiped(const std::string& program, const std::vector<std::string>& args,
                    const std::optional<std::string>& input = std::nullopt, const options& opt = {},
                    double seconds = deftimeout);
inline piperesult runpiped(const std::vector<std::string>& args,
                           const std::optional<std::string>& input = std::nullopt,
                           const options& opt = {}, double seconds = deftimeout) {
  return runpiped(programpath(), args, input, opt, seconds);
}

}  // namespace e2e
