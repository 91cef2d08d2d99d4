// The editor on a real terminal emulator: tmux, on a private socket, one
// server per test, with keys sent and the screen read back as text (and
// with its attributes). Waits are for a text on the screen, never a time.
#pragma once
#include <string>
#include <vector>

#include "tests/testkit.h"

namespace tty {

// A fresh directory under /tmp, removed with its contents at the end.
struct scratch : testkit::tempfolder {
  std::string dir = path.string();
  scratch() : tempfolder("imagedit-tty") {}
};

using testkit::readfile;
using testkit::writefile;

// A program run with standard input from /dev/null (no terminal) and
// standard output captured; status as waitpid gives it.
std::string runprogram(const std::vector<std::string>& args, int* status = nullptr,
                       std::string* err = nullptr);

struct launch {
  std::vector<std::string> args;      // imagedit's arguments
  std::vector<std::string> env;       // NAME=value for the program
  unsigned long filelimit = 0;        // ulimit -f, in KiB blocks; 0 none
  int cols = 80, rows = 24;
};

inline launch opened(std::vector<std::string> args) {
  launch l;
  l.args = std::move(args);
  return l;
}

// imagedit in a tmux pane, in the scratch directory, from a shell that
// reports its exit status and the terminal's modes once it ends. Its own
// files there start with "tty-".
class term {
 public:
  term(const scratch& s, const launch& l);
  ~term();
  term(const term&) = delete;
  term& operator=(const term&) = delete;

  std::string screen() const;            // the pane's text, one line per row
  std::string styled() const;            // ... with the escape sequences of its attributes
  std::string row(int r) const;          // one row's text
  // Waits until the screen holds text; false (with the screen in the
  // failure) when the time runs out or the program ended without it.
  bool waitfor(const std::string& text, double seconds = 90) const;
  bool waitgone(const std::string& text, double seconds = 90) const;
  void keys(const std::vector<std::string>& names) const;   // tmux key names
  void type(const std::string& text) const;                 // literally
  void resize(int cols, int rows) const;
  int pid() const;                        // the editor's process
  // Once the editor has ended: the shell's report ("konec=N" and the modes).
  std::string ended() const;

 private:
  std::string tmux(const std::vector<std::string>& args) const;
  std::string socket_;
  std::string dir_;
  std::string report_;   // the shell's report once the editor ended
};

}  // namespace tty
