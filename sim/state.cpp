// The chip's state file and its .meta companion.
#include "sim/state.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "sim/clock.h"

namespace sim {

struct statemapping {
  uint8_t* at = nullptr;
  std::size_t size = 0;
  volatile std::sig_atomic_t cut = 0;
};

namespace {

std::string syserr(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

constexpr std::size_t metamax = 4096;  // a .meta is a line or two

// The mapped state files, for the SIGBUS that another program's cut of
// one (: > chip.bin) brings at the next access to a page past its new end.
constexpr int maxmappings = 4;
statemapping mappings[maxmappings];
int nmapped = 0;
struct sigaction busbefore {};
volatile std::sig_atomic_t anycut = 0;

// The cut file's pages give way to zeroed memory of the run's own, so the
// access that faulted and the rest of the run go on without the file; the
// run is stopped at its next service call. Any other SIGBUS is the one it
// was before.
extern "C" void busfault(int signo, siginfo_t* info, void*) {
  const auto* a = static_cast<const uint8_t*>(info->si_addr);
  for (statemapping& m : mappings) {
    if (!m.at || a < m.at || a >= m.at + m.size) continue;
    mmap(m.at, m.size, PROT_READ | PROT_WRITE, MAP_FIXED | MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    m.cut = 1;
    anycut = 1;
    return;
  }
  sigaction(signo, &busbefore, nullptr);  // the access faults again, as before
}

statemapping* watch(uint8_t* at, std::size_t size) {
  for (statemapping& m : mappings) {
    if (m.at) continue;
    if (nmapped++ == 0) {
      anycut = 0;
      struct sigaction sa {};
      sa.sa_sigaction = busfault;
      sa.sa_flags = SA_SIGINFO;
      sigemptyset(&sa.sa_mask);
      sigaction(SIGBUS, &sa, &busbefore);
    }
    m.cut = 0;
    m.size = size;
    m.at = at;
    return &m;
  }
  return nullptr;
}

void unwatch(statemapping* m) {
  if (!m) return;
  m->at = nullptr;
  if (--nmapped == 0) sigaction(SIGBUS, &busbefore, nullptr);
}

// The .meta beside the state file: lock=1,2 sets bits 1 and 2; damaged=1
// marks a part that was harmed. A regular file of at most a few KB, never
// through a link, never a FIFO or device that would hold or flood the
// start. None at all: no lock bits, not damaged.
bool readmeta(const std::string& metapath, std::array<bool, 3>& locks, bool& damaged,
              std::string& err) {
  locks = {};
  damaged = false;
  const int fd = ::open(metapath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return true;
    err = syserr("cannot read", metapath);
    return false;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<uint64_t>(st.st_size) > metamax) {
    err = metapath + " is not the simulator's .meta (a regular file of at most 4 KB)";
    ::close(fd);
    return false;
  }
  std::string text(metamax + 1, '\0');
  const ssize_t n = ::read(fd, text.data(), text.size());
  ::close(fd);
  if (n < 0 || static_cast<std::size_t>(n) > metamax) {
    err = n < 0 ? syserr("cannot read", metapath) : metapath + " is longer than 4 KB";
    return false;
  }
  text.resize(static_cast<std::size_t>(n));
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line == "damaged=1") damaged = true;
    if (line.rfind("lock=", 0) != 0) continue;
    for (char c : line.substr(5))
      if (c >= '1' && c <= '3') locks[c - '1'] = true;
  }
  return true;
}

bool makedirs(const std::string& dir) {
  for (size_t i = 1; i <= dir.size(); ++i) {
    if (i < dir.size() && dir[i] != '/') continue;
    const std::string part = dir.substr(0, i);
    if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return true;
}

bool writeall(int fd, const void* p, std::size_t n) {
  const char* c = static_cast<const char*>(p);
  while (n > 0) {
    const ssize_t k = ::write(fd, c, n);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return false;
    c += k;
    n -= static_cast<std::size_t>(k);
  }
  return true;
}

// A new file made whole beside its place: PATH.XXXXXX, created
// exclusively (no link planted there is followed), its bytes written and
// synced. The name, or empty with err; nothing is left on a failure.
std::string wholefile(const std::string& path, const void* bytes, std::size_t n,
                      std::string& err) {
  std::string temp = path + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    err = syserr("cannot create a file beside", path);
    return "";
  }
  mode_t mask = ::umask(0);
  ::umask(mask);
  bool ok = ::fchmod(fd, 0644 & ~mask) == 0;
  ok = ok && writeall(fd, bytes, n) && ::fsync(fd) == 0;
  if (!ok) err = syserr("cannot write", temp);
  if (::close(fd) != 0 && ok) {
    err = syserr("cannot write", temp);
    ok = false;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return "";
  }
  return temp;
}

// A new chip comes erased: the blank file is made whole, then linked to
// its name, which fails rather than follow a link or replace a file that
// another run made meanwhile.
bool createblank(const std::string& path, uint32_t size, std::string& err) {
  const std::vector<uint8_t> blank(size, 0xFF);
  const std::string temp = wholefile(path, blank.data(), size, err);
  if (temp.empty()) return false;
  const bool ok = ::link(temp.c_str(), path.c_str()) == 0 || errno == EEXIST;
  if (!ok) err = syserr("cannot create state file", path);
  ::unlink(temp.c_str());
  return ok;
}

}  // namespace

chipstate::~chipstate() { close(); }

// The state file is opened without following a link, must be a regular
// file of the chip's size, and is locked for the run: a second run on it
// would mix both images.
bool chipstate::open(const std::string& path, const std::string& chip, uint32_t size,
                     std::string& err, bool shared) {
  close();
  failed_.clear();
  const int flags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  int fd = ::open(path.c_str(), flags);
  bool fresh = false;
  if (fd < 0 && errno == ENOENT) {
    if (!createblank(path, size, err)) return false;
    fresh = true;
    fd = ::open(path.c_str(), flags);
  }
  if (fd < 0) {
    err = errno == ELOOP ? "state file " + path + " is a symbolic link: give the file itself"
                         : syserr("cannot open state file", path);
    return false;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    err = "state file " + path + " is not a regular file";
    ::close(fd);
    return false;
  }
  if (static_cast<uint64_t>(st.st_size) != size) {
    err = "state file " + path + " holds " + std::to_string(st.st_size) +
          " bytes, but the " + chip + " has " + std::to_string(size);
    ::close(fd);
    return false;
  }
  if (!shared && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    err = errno == EWOULDBLOCK ? "state file " + path + " is in use by another run"
                               : syserr("cannot lock state file", path);
    ::close(fd);
    return false;
  }
  std::array<bool, 3> locks{};
  bool damaged = false;
  if (!fresh && !readmeta(path + ".meta", locks, damaged, err)) {
    ::close(fd);
    return false;
  }
  void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (p == MAP_FAILED) {
    err = syserr("cannot map state file", path);
    ::close(fd);
    return false;
  }
  fd_ = fd;
  mem_ = static_cast<uint8_t*>(p);
  watched_ = watch(mem_, size);
  size_ = size;
  path_ = path;
  chip_ = chip;
  locks_ = locks;
  damaged_ = damaged;
  // Every page written once now: a programmed byte is then a store to
  // memory, not a page fault in which the file system finds the block.
  const long page = ::sysconf(_SC_PAGESIZE);
  for (uint32_t i = 0; i < size; i += static_cast<uint32_t>(page)) {
    volatile uint8_t* cell = mem_ + i;
    *cell = *cell;
  }
  writemeta();
  return true;
}

void chipstate::close() {
  if (!mem_) return;
  if (watched_ && watched_->cut) {
    const std::string err = "state file " + path_ +
                            " was cut by another program during the run: the chip's bytes are lost";
    std::fprintf(stderr, "simulator: %s\n", err.c_str());
    if (failed_.empty()) failed_ = err;
  } else if (msync(mem_, size_, MS_SYNC) != 0) {
    const std::string err = syserr("cannot write state file", path_);
    std::fprintf(stderr, "simulator: %s\n", err.c_str());
    if (failed_.empty()) failed_ = err;
  }
  unwatch(watched_);
  watched_ = nullptr;
  munmap(mem_, size_);
  ::close(fd_);  // the lock goes with it
  fd_ = -1;
  mem_ = nullptr;
  size_ = 0;
}

// These come inside the port access that ends a strobe, which has been
// stamped at its start: the file work after it takes no simulated time.
void chipstate::setlocks(const std::array<bool, 3>& locks) {
  if (locks == locks_) return;
  const clock::standstill off;
  locks_ = locks;
  writemeta();
}

void chipstate::setdamaged() {
  if (damaged_) return;
  const clock::standstill off;
  damaged_ = true;
  writemeta();
}

void chipstate::erase() {
  const clock::standstill off;
  std::fill_n(mem_, size_, 0xFF);
  setlocks({});
}

// A rename replaces the old file whole, so a killed run never leaves half
// a line; a .meta that cannot be written is kept as the run's failure.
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
  const std::string meta = path_ + ".meta";
  const std::string bytes = text.str();
  std::string err;
  const std::string temp = wholefile(meta, bytes.data(), bytes.size(), err);
  if (!temp.empty()) {
    if (std::rename(temp.c_str(), meta.c_str()) == 0) return;
    err = syserr("cannot write", meta);
    ::unlink(temp.c_str());
  }
  std::fprintf(stderr, "simulator: %s\n", err.c_str());
  if (failed_.empty()) failed_ = err;
}

bool statecut() { return anycut != 0; }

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
