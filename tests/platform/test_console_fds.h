// Test helpers: a pipe or a pseudo-terminal standing in for the program's
// standard output or standard input for the length of a test.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace fdtest {

// Puts `replacement` on descriptor `target` until destroyed.
class redirect {
 public:
  redirect(int target, int replacement) : target_(target) {
    std::fflush(stdout);
    saved_ = ::dup(target);
    ::dup2(replacement, target);
  }
  ~redirect() { restore(); }
  void restore() {
    if (saved_ < 0) return;
    ::dup2(saved_, target_);
    ::close(saved_);
    saved_ = -1;
  }
  redirect(const redirect&) = delete;
  redirect& operator=(const redirect&) = delete;

 private:
  int target_;
  int saved_;
};

struct pipepair {
  int r = -1, w = -1;
  pipepair() {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe");
    r = fds[0];
    w = fds[1];
  }
  ~pipepair() {
    closewrite();
    if (r >= 0) ::close(r);
  }
  void closewrite() {
    if (w >= 0) ::close(w);
    w = -1;
  }
  void write(const std::string& s) const {
    if (::write(w, s.data(), s.size()) != static_cast<ssize_t>(s.size()))
      throw std::runtime_error("write");
  }
  // Everything written once the write end is closed.
  std::string drain() {
    closewrite();
    std::string s;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(r, buf, sizeof buf)) > 0) s.append(buf, static_cast<std::size_t>(n));
    return s;
  }
  pipepair(const pipepair&) = delete;
  pipepair& operator=(const pipepair&) = delete;
};

// A pseudo-terminal: the slave is what the code under test sees.
struct ptypair {
  int master = -1, slave = -1;
  explicit ptypair(bool rawoutput = true) {
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
      throw std::runtime_error("openpty");
    if (rawoutput) {
      termios t{};
      ::tcgetattr(slave, &t);
      t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
      ::tcsetattr(slave, TCSANOW, &t);
    }
  }
  ~ptypair() {
    ::close(master);
    ::close(slave);
  }
  void type(const std::string& s) const {
    if (::write(master, s.data(), s.size()) != static_cast<ssize_t>(s.size()))
      throw std::runtime_error("write");
  }
  // What reached the terminal up to `end`, which the test writes last so
  // that it knows when everything has passed; empty if it never comes.
  std::string readuntil(const std::string& end) const {
    std::string s;
    char buf[4096];
    while (s.size() < end.size() || s.compare(s.size() - end.size(), end.size(), end) != 0) {
      pollfd p{master, POLLIN, 0};
      if (::poll(&p, 1, 10000) <= 0) return {};
      ssize_t n = ::read(master, buf, sizeof buf);
      if (n <= 0) return {};
      s.append(buf, static_cast<std::size_t>(n));
    }
    return s.substr(0, s.size() - end.size());
  }
  ptypair(const ptypair&) = delete;
  ptypair& operator=(const ptypair&) = delete;
};

}  // namespace fdtest
