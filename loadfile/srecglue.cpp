// The throwing quit handler and the in-memory files handed to libsrecord.
#include "loadfile/srecglue.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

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

bool memfile::get(std::string& text) const {
  text.clear();
  char chunk[8192];
  off_t at = 0;
  for (;;) {
    ssize_t n = ::pread(fd_, chunk, sizeof chunk, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    text.append(chunk, static_cast<size_t>(n));
    at += n;
  }
}

}  // namespace lf
