// The chip's state file and its .meta companion.
#include "sim/state.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace sim {

namespace {

std::string syserr(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

// lock=1,2 → bits 1 and 2 set; damaged=1 marks a part that was harmed.
void readmeta(const std::string& metapath, std::array<bool, 3>& locks, bool& damaged) {
  locks = {};
  damaged = false;
  std::ifstream in(metapath);
  std::string line;
  while (std::getline(in, line)) {
    if (line == "damaged=1") damaged = true;
    if (line.rfind("lock=", 0) != 0) continue;
    for (char c : line.substr(5))
      if (c >= '1' && c <= '3') locks[c - '1'] = true;
  }
}

bool makedirs(const std::string& dir) {
  for (size_t i = 1; i <= dir.size(); ++i) {
    if (i < dir.size() && dir[i] != '/') continue;
    const std::string part = dir.substr(0, i);
    if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return true;
}

}  // namespace

chipstate::~chipstate() { close(); }

bool chipstate::open(const std::string& path, const std::string& chip, uint32_t size,
                     std::string& err) {
  close();
  struct stat st;
  const bool exists = stat(path.c_str(), &st) == 0;
  if (exists && static_cast<uint64_t>(st.st_size) != size) {
    err = "state file " + path + " holds " + std::to_string(st.st_size) +
          " bytes, but the " + chip + " has " + std::to_string(size);
    return false;
  }
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0644);
  if (fd < 0) {
    err = syserr("cannot open state file", path);
    return false;
  }
  if (!exists) {
    // A new chip comes erased.
    const std::vector<uint8_t> blank(size, 0xFF);
    if (write(fd, blank.data(), size) != static_cast<ssize_t>(size)) {
      err = syserr("cannot write state file", path);
      ::close(fd);
      return false;
    }
  }
  void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  ::close(fd);
  if (p == MAP_FAILED) {
    err = syserr("cannot map state file", path);
    return false;
  }
  mem_ = static_cast<uint8_t*>(p);
  size_ = size;
  path_ = path;
  chip_ = chip;
  locks_ = {};
  damaged_ = false;
  if (exists) readmeta(path + ".meta", locks_, damaged_);
  writemeta();
  return true;
}

void chipstate::close() {
  if (!mem_) return;
  msync(mem_, size_, MS_SYNC);
  munmap(mem_, size_);
  mem_ = nullptr;
  size_ = 0;
}

void chipstate::setlocks(const std::array<bool, 3>& locks) {
  if (locks == locks_) return;
  locks_ = locks;
  writemeta();
}

void chipstate::setdamaged() {
  if (damaged_) return;
  damaged_ = true;
  writemeta();
}

void chipstate::erase() {
  std::fill_n(mem_, size_, 0xFF);
  setlocks({});
}

void chipstate::writemeta() {
  std::ostringstream text;
  text << "chip=" << chip_ << "\nlock=";
  bool first = true;
  for (int i = 0; i < 3; ++i) {
    if (!locks_[i]) continue;
    text << (first ? "" : ",") << i + 1;
    first = false;
  }
  text << "\n";
  if (damaged_) text << "damaged=1\n";
  // A rename replaces the old file whole, so a killed run never leaves
  // half a line.
  const std::string meta = path_ + ".meta";
  const std::string tmp = meta + ".tmp";
  bool ok;
  {
    std::ofstream out(tmp, std::ios::trunc);
    out << text.str();
    ok = static_cast<bool>(out.flush());
  }
  if (!ok || std::rename(tmp.c_str(), meta.c_str()) != 0)
    std::fprintf(stderr, "simulator: cannot write %s: %s\n", meta.c_str(), std::strerror(errno));
}

std::string defaultstate(const std::string& part, std::string& err) {
  std::string dir;
  if (const char* x = std::getenv("XDG_STATE_HOME"); x && *x) {
    dir = std::string(x) + "/veltro";
  } else if (const char* h = std::getenv("HOME"); h && *h) {
    dir = std::string(h) + "/.local/state/veltro";
  } else {
    err = "no place for the chip's state: set HOME or XDG_STATE_HOME, or give --sim-state";
    return "";
  }
  if (!makedirs(dir)) {
    err = syserr("cannot make directory", dir);
    return "";
  }
  return dir + "/" + part + ".bin";
}

}  // namespace sim
