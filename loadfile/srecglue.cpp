// The throwing quit handler, the in-memory files libsrecord reads and the
// pipe it writes into.
#include "loadfile/srecglue.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace lf {

void keeper::message_v(const char* fmt, va_list ap) {
  char text[512];
  std::vsnprintf(text, sizeof text, fmt, ap);
  messages.emplace_back(text);
}

void keeper::exit(int) {
  throw libraryfault{messages.empty() ? std::string("failed") : messages.back()};
}

memfile::memfile() {
  fd_ = memfd_create("veltro-loadfile", MFD_CLOEXEC);
  if (fd_ >= 0) name_ = "/proc/self/fd/" + std::to_string(fd_);
}

memfile::~memfile() {
  if (fd_ >= 0) ::close(fd_);
}

// The library opens the name with fopen and ends the process when that
// fails, so the name is tried first.
bool memfile::ready(std::string& why) const {
  if (fd_ < 0) {
    why = std::string("no memory file: ") + std::strerror(errno);
    return false;
  }
  int probe = ::open(name_.c_str(), O_RDWR | O_CLOEXEC);
  if (probe < 0) {
    why = name_ + ": " + std::strerror(errno) + " (is /proc mounted?)";
    return false;
  }
  ::close(probe);
  return true;
}

// The library opens the name by fopen; the program's own end stays open
// until take(), so the reader sees the end only then.
pipesink::pipesink() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return;
  readfd_ = fds[0];
  writefd_ = fds[1];
  name_ = "/proc/self/fd/" + std::to_string(writefd_);
  drain_ = std::thread([this] {
    char chunk[8192];
    for (;;) {
      const ssize_t n = ::read(readfd_, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      text_.append(chunk, static_cast<size_t>(n));
    }
  });
}

pipesink::~pipesink() {
  take();
  if (readfd_ >= 0) ::close(readfd_);
}

bool pipesink::ready(std::string& why) const {
  if (writefd_ < 0) {
    why = std::string("no pipe: ") + std::strerror(errno);
    return false;
  }
  const int probe = ::open(name_.c_str(), O_WRONLY | O_CLOEXEC);
  if (probe < 0) {
    why = name_ + ": " + std::strerror(errno) + " (is /proc mounted?)";
    return false;
  }
  ::close(probe);
  return true;
}

std::string pipesink::take() {
  if (writefd_ >= 0) ::close(writefd_);
  writefd_ = -1;
  if (drain_.joinable()) drain_.join();
  return std::move(text_);
}

bool memfile::put(const std::string& text) {
  if (::ftruncate(fd_, 0) != 0) return false;
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::pwrite(fd_, text.data() + done, text.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace lf
