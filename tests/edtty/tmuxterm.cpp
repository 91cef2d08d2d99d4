// tmux driven through its command line: a server of its own per test
// (-S socket in the scratch directory, no configuration but ours), TERM
// set for it, since a CI runner has none and no terminal on stdin.
#include "tmuxterm.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

// Runs the editor inside a detached tmux session and gives the tests its screen, its keys and its
// end. The constructor writes a shell script and a tmux configuration into the scratch folder and
// starts the session. The script runs the editor and then writes a report with the exit code and
// the terminal modes, for which ended() waits. The other methods are mostly tmux commands sent
// through runprogram, tied to one server by socket_. The waiting methods look at the screen again
// and again, since tmux does not tell them when it changes.
extern char** environ;

namespace tty {

namespace fs = std::filesystem;

namespace {

}  // namespace

// Starts a program, waits for it and returns its standard output. args[0] must be a path, as
// posix_spawn does not search PATH. *status gets the raw wait status, or -1 if the program did not
// start. Standard error goes through a file, so there is only one pipe to empty.
std::string runprogram(const std::vector<std::string>& args, int* status, std::string* err) {
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return "";  // only the dup on 1 reaches tmux: its server keeps no end open
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  // The process number keeps test programs that run at the same time apart.
  const std::string errname = "/tmp/imagedit-tty-err-" + std::to_string(::getpid());
  if (err) posix_spawn_file_actions_addopen(&fa, 2, errname.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // The child gets these three variables and nothing from the caller's environment, so the result
  // does not depend on who runs the tests.
  std::vector<std::string> envs = {"TERM=xterm-256color", "LANG=C.UTF-8", "PATH=/usr/bin:/bin"};
  std::vector<char*> envp;
  for (auto& e : envs) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  ::close(out[1]);
  std::string text;
  char buf[4096];
  // The end of the output shows only once every write end is closed, the parent's own included.
  // Reading must come before waitpid: a child with more output than the pipe holds would wait for
  // a reader while the parent waited for it.
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
  ::close(out[0]);
  int st = -1;
  if (rc == 0) ::waitpid(pid, &st, 0);
  if (status) *status = st;
  if (err) {
    *err = readfile(errname);
    ::unlink(errname.c_str());
  }
  return text;
}

namespace {

// Wraps a text in single quotes for the shell. A quote inside closes the string, stands escaped,
// and opens it again: a'b becomes 'a'\''b'.
std::string shellquote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace

term::term(const scratch& s, const launch& l) : dir_(s.dir) {
  // Counts the terminals of this process, so two in one scratch folder get separate sockets,
  // scripts and reports.
  static int terms = 0;
  const std::string id = std::to_string(++terms);
  socket_ = s.file("tty-" + id + ".sock");
  report_ = s.file("tty-" + id + ".ended");
  // The pane is exactly the window: no status line. A dead pane stays, so
  // that the shell's last lines can be read.
  writefile(s.file("tty-tmux.conf"),
            "set -g default-terminal tmux-256color\n"
            "set -g status off\n"
            "set -g remain-on-exit on\n"
            "set -g escape-time 0\n");
  // The editor starts in the scratch folder, so tests can name files without a path, and messages
  // show the short name.
  std::string script = "cd " + shellquote(s.dir) + "\n";
  // Set in the shell, the limit is inherited by the editor.
  if (l.filelimit) script += "ulimit -f " + std::to_string(l.filelimit) + "\n";
  script += "env";
  for (const auto& e : l.env) script += " " + shellquote(e);
  script += " " + shellquote(IMAGEDIT_BIN);
  for (const auto& a : l.args) script += " " + shellquote(a);
  // The report goes to a file: what a dead pane shows is not all kept.
  script += "\n{ echo \"konec=$?\"; stty -a | tr ' ;' '\\n\\n' | grep -x -e '-*icanon' -e '-*echo' | tr '\\n' ' '; } > " + shellquote(report_ + ".tmp") + "\n" +
            "mv " + shellquote(report_ + ".tmp") + " " + shellquote(report_) + "\n";
  // The script writes its report under another name and then renames it, so ended() cannot find a
  // half-written one.
  writefile(s.file("tty-" + id + ".sh"), script);
  tmux({"-f", s.file("tty-tmux.conf"), "new-session", "-d", "-x", std::to_string(l.cols), "-y",
        std::to_string(l.rows), "bash " + shellquote(s.file("tty-" + id + ".sh"))});
}

// Ends the server with all that still runs in it, such as an editor left open by a failed ASSERT.
term::~term() {
  tmux({"kill-server"});
  ::unlink(socket_.c_str());
}

std::string term::tmux(const std::vector<std::string>& args) const {
  std::vector<std::string> all = {TMUX_BIN, "-u", "-S", socket_};
  all.insert(all.end(), args.begin(), args.end());
  return runprogram(all);
}

std::string term::screen() const { return tmux({"capture-pane", "-p"}); }
// -e keeps the escape sequences, so that colours and the reversed cursor can be checked.
std::string term::styled() const { return tmux({"capture-pane", "-p", "-e"}); }

// Counts from 0: row 2 reads three lines and returns the last of them.
std::string term::row(int r) const {
  std::istringstream in(screen());
  std::string line;
  for (int i = 0; i <= r && std::getline(in, line); ++i) {
  }
  return line;
}

bool term::waitfor(const std::string& text, double seconds) const {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  std::string last;
  for (;;) {
    last = screen();
    if (last.find(text) != std::string::npos) return true;
    // A dead pane will not draw anything more, so there is no use in waiting out the time.
    const bool dead = tmux({"display", "-p", "#{pane_dead}"}) == "1\n";
    if (dead || std::chrono::steady_clock::now() > until) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // between two looks
  }
  // Marks the test as failed with the last screen seen; whether it goes on is up to the caller's
  // ASSERT or EXPECT.
  ADD_FAILURE() << "no \"" << text << "\" on the screen:\n" << last;
  return false;
}

bool term::waitgone(const std::string& text, double seconds) const {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  std::string last;
  while (std::chrono::steady_clock::now() < until) {
    last = screen();
    if (last.find(text) == std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ADD_FAILURE() << "\"" << text << "\" stays on the screen:\n" << last;
  return false;
}

void term::keys(const std::vector<std::string>& names) const {
  std::vector<std::string> args = {"send-keys"};
  args.insert(args.end(), names.begin(), names.end());
  tmux(args);
}

// -l sends the text as it is; without it a word such as Enter would be taken for a key.
void term::type(const std::string& text) const { tmux({"send-keys", "-l", text}); }

void term::resize(int cols, int rows) const {
  tmux({"resize-window", "-x", std::to_string(cols), "-y", std::to_string(rows)});
}

// The pane's process is the shell, and the editor is its child. The env in the script replaces
// itself with the editor and keeps the number. The substr cuts off the newline that tmux prints;
// with no child the list is empty and atoi gives 0.
int term::pid() const {
  const std::string shell = tmux({"display", "-p", "#{pane_pid}"});
  const std::string children =
      readfile("/proc/" + shell.substr(0, shell.size() - 1) + "/task/" +
               shell.substr(0, shell.size() - 1) + "/children");
  return std::atoi(children.c_str());
}

// Waits up to 90 seconds for the report, which appears only after the editor has ended and the
// shell has read the terminal modes.
std::string term::ended() const {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  while (!fs::exists(report_) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // between two looks
  if (!fs::exists(report_)) ADD_FAILURE() << "the editor did not end:\n" << screen();
  return readfile(report_);
}

}  // namespace tty
