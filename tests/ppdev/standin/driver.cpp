// The ppdev rules as the kernel keeps them, per open device file:
// PPEXCL only before the port is registered; the first PPCLAIM registers
// the device (an exclusive registration fails with ENXIO while any other
// device is registered on the port, and every registration fails while an
// exclusive one exists), then claims it, waiting while another process
// holds the claim; register ioctls only while claimed; PPRELEASE only
// when claimed; close releases a forgotten claim and the registration.
// Registration and claim are flock locks in the shared directory, so they
// hold across processes and vanish with a process that dies.
#include "tests/ppdev/standin/driver.h"

#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/sysmacros.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "sim/machine.h"
#include "tests/ppdev/standin/real.h"

namespace ppdevsim {

namespace {

constexpr int nports = 4;
constexpr int maxopen = 16;

struct setup {
  bool read = false;
  std::string dir;
  sim::config simcfg;
  std::array<bool, nports> lp{};
  std::array<bool, nports> noaccess{};
  std::array<bool, nports> nodevice{};
  int goneport = -1;
  unsigned long goneafter = 0;
  bool simup = false;
  int recordfd = -1;
};

setup cfg;

struct openfile {
  int fd = -1;
  int port = -1;
  bool excl = false;
  int reglock = -1;     // registered while >= 0
  int claimlock = -1;   // claimed while >= 0
};

std::array<openfile, maxopen> files;
std::array<unsigned long, nports> accesses{};

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "ppdevsim: %s\n", why.c_str());
  std::abort();
}

std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> items;
  std::string item;
  std::istringstream in(s);
  while (std::getline(in, item, sep))
    if (!item.empty()) items.push_back(item);
  return items;
}

void portlist(const std::string& v, std::array<bool, nports>& set) {
  for (const std::string& n : split(v, ',')) {
    const int p = std::atoi(n.c_str());
    if (p < 0 || p >= nports) fail("no parport" + n);
    set[p] = true;
  }
}

void readsetup() {
  cfg.read = true;
  cfg.simcfg.sharedstate = true;  // one board for every process, as the real port is
  cfg.simcfg.ports = {sim::portkind::none, sim::portkind::none, sim::portkind::none,
                      sim::portkind::none};
  const char* env = std::getenv("PPDEVSIM");
  if (!env) return;
  for (const std::string& item : split(env, ';')) {
    const size_t eq = item.find('=');
    const std::string key = item.substr(0, eq);
    const std::string val = eq == std::string::npos ? "" : item.substr(eq + 1);
    std::string err;
    if (key == "dir") cfg.dir = val;
    else if (key == "ports") {
      if (!sim::parseports(val, cfg.simcfg.ports, err)) fail(err);
    } else if (key == "chip") cfg.simcfg.chip = val;
    else if (key == "state") cfg.simcfg.statefile = val;
    else if (key == "report") cfg.simcfg.reportfile = val;
    else if (key == "trace") cfg.simcfg.tracefile = val;
    else if (key == "fault") {
      if (!sim::parsefaults(val, cfg.simcfg.fault, err)) fail(err);
    } else if (key == "lp") portlist(val, cfg.lp);
    else if (key == "noaccess") portlist(val, cfg.noaccess);
    else if (key == "nodevice") portlist(val, cfg.nodevice);
    else if (key == "gone") {
      const size_t colon = val.find(':');
      if (colon == std::string::npos) fail("gone=PORT:COUNT");
      cfg.goneport = std::atoi(val.substr(0, colon).c_str());
      cfg.goneafter = std::strtoul(val.c_str() + colon + 1, nullptr, 10);
    } else fail("unknown setting '" + item + "'");
  }
}

const setup& config() {
  if (!cfg.read) readsetup();
  return cfg;
}

void record(const char* event, int port, int err = 0) {
  if (cfg.dir.empty()) return;
  if (cfg.recordfd < 0) {
    cfg.recordfd = realopen((cfg.dir + "/claims.txt").c_str(),
                            O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (cfg.recordfd < 0) fail("cannot write " + cfg.dir + "/claims.txt");
  }
  char line[96];
  const int n = err ? std::snprintf(line, sizeof line, "%d %s parport%d %s\n", getpid(), event,
                                    port, strerrorname_np(err))
                    : std::snprintf(line, sizeof line, "%d %s parport%d\n", getpid(), event, port);
  if (write(cfg.recordfd, line, static_cast<size_t>(n)) != n) fail("claim record write");
}

int refuse(const char* event, int port, int err) {
  record(event, port, err);
  errno = err;
  return -1;
}

// At the program's end: what it left claimed, and the simulator's report.
// Registered once the simulator is up, so it runs before the static
// objects behind it go.
void atend() {
  for (openfile& f : files)
    if (f.fd >= 0 && f.claimlock >= 0) record("held-at-exit", f.port);
  sim::stop();
}

// The simulated PC starts with the first look at a port, on the host's
// clock: the programs' own waits are real.
void simup() {
  if (cfg.simup) return;
  cfg.simup = true;
  std::string err;
  if (!sim::start(cfg.simcfg, err)) fail(err);
  std::atexit(atend);
}

bool present(int port) { return config().simcfg.ports[port] != sim::portkind::none; }

uint16_t base(int port) {
  simup();
  return sim::biosword(static_cast<uint16_t>(0x08 + 2 * port));
}

openfile* fileof(int fd) {
  for (openfile& f : files)
    if (f.fd == fd && fd >= 0) return &f;
  return nullptr;
}

// A memory file holding text, for the files of /proc.
int textfile(const std::string& text, int flags) {
  const int fd = memfd_create("proc", (flags & O_CLOEXEC) ? MFD_CLOEXEC : 0);
  if (fd < 0) return -1;
  if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) ||
      lseek(fd, 0, SEEK_SET) != 0) {
    realclose(fd);
    errno = EIO;
    return -1;
  }
  return fd;
}

int locknamed(int port, const char* what) {
  if (cfg.dir.empty()) fail("no dir= for the claim locks");
  const std::string path = cfg.dir + "/parport" + std::to_string(port) + "." + what;
  const int fd = realopen(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) fail("cannot open " + path);
  return fd;
}

void unlock(int& fd) {
  if (fd < 0) return;
  realclose(fd);
  fd = -1;
}

int claim(openfile& f) {
  if (f.claimlock >= 0) return refuse("claim", f.port, EINVAL);
  if (f.reglock < 0) {
    // Another driver registered on the port refuses an exclusive device.
    if (f.excl && cfg.lp[f.port]) return refuse("claim", f.port, ENXIO);
    const int lock = locknamed(f.port, "reg");
    if (flock(lock, (f.excl ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
      realclose(lock);
      return refuse("claim", f.port, ENXIO);
    }
    f.reglock = lock;
  }
  // The claim waits for the holder, as parport_claim_or_block does; a
  // signal ends the wait.
  const int lock = locknamed(f.port, "claim");
  if (flock(lock, LOCK_EX) != 0) {
    const int err = errno;
    realclose(lock);
    return refuse("claim", f.port, err);
  }
  f.claimlock = lock;
  record("claim", f.port);
  return 0;
}

int registers(openfile& f, unsigned long request, unsigned char* v) {
  if (f.claimlock < 0) return refuse("unclaimed-access", f.port, EINVAL);
  if (f.port == cfg.goneport && accesses[f.port] >= cfg.goneafter) {
    if (accesses[f.port]++ == cfg.goneafter) record("gone", f.port);
    errno = ENODEV;
    return -1;
  }
  ++accesses[f.port];
  const uint16_t b = base(f.port);
  switch (request) {
    case PPRDATA:
      *v = sim::in(b);
      return 0;
    case PPRSTATUS:
      *v = sim::in(static_cast<uint16_t>(b + 1));
      return 0;
    case PPRCONTROL:
      // The driver shows the four control lines only.
      *v = sim::in(static_cast<uint16_t>(b + 2)) & 0x0F;
      return 0;
    case PPWDATA:
      sim::out(b, *v);
      return 0;
    case PPWCONTROL:
      // The driver writes the four control lines; direction and
      // interrupt enable are its own.
      sim::out(static_cast<uint16_t>(b + 2), *v & 0x0F);
      return 0;
  }
  return refuse("unhandled-ioctl", f.port, EINVAL);
}


}  // namespace

ownedpath owned(const char* path) {
  static constexpr char dev[] = "/dev/parport";
  static constexpr char proc[] = "/proc/sys/dev/parport/parport";
  ownedpath p;
  const char* rest = nullptr;
  bool isdev = false;
  if (std::strncmp(path, dev, sizeof dev - 1) == 0) {
    rest = path + sizeof dev - 1;
    isdev = true;
  } else if (std::strncmp(path, proc, sizeof proc - 1) == 0) {
    rest = path + sizeof proc - 1;
  } else {
    return p;
  }
  if (rest[0] < '0' || rest[0] >= '0' + nports) return p;
  const int port = rest[0] - '0';
  rest += 1;
  if (isdev && *rest == 0) p.kind = pathkind::device;
  else if (!isdev && (*rest == 0 || std::strcmp(rest, "/") == 0)) p.kind = pathkind::procdir;
  else if (!isdev && std::strcmp(rest, "/base-addr") == 0) p.kind = pathkind::baseaddr;
  else return p;
  p.port = port;
  return p;
}

int statowned(ownedpath p, struct stat* st) {
  const bool there = present(p.port) && !(p.kind == pathkind::device && cfg.nodevice[p.port]);
  if (!there) {
    errno = ENOENT;
    return -1;
  }
  *st = {};
  st->st_nlink = 1;
  switch (p.kind) {
    case pathkind::device:
      st->st_mode = S_IFCHR | 0660;
      st->st_rdev = makedev(99, p.port);
      break;
    case pathkind::procdir:
      st->st_mode = S_IFDIR | 0555;
      break;
    case pathkind::baseaddr:
    case pathkind::none:
      st->st_mode = S_IFREG | 0444;
      break;
  }
  return 0;
}

bool baseaddrtext(int port, std::string& text) {
  if (!present(port)) return false;
  const unsigned b = base(port);
  text = std::to_string(b) + "\t" + std::to_string(b + 0x400) + "\n";
  return true;
}

int openowned(ownedpath p, int flags) {
  struct stat st;
  if (statowned(p, &st) != 0) return -1;
  if (p.kind == pathkind::procdir) {
    errno = EISDIR;
    return -1;
  }
  if (p.kind == pathkind::baseaddr) {
    std::string text;
    baseaddrtext(p.port, text);
    return textfile(text, flags);
  }
  if (cfg.noaccess[p.port]) return refuse("open", p.port, EACCES);
  openfile* slot = nullptr;
  for (openfile& f : files)
    if (f.fd < 0 && !slot) slot = &f;
  if (!slot) fail("too many open parport files");
  simup();
  const int fd = memfd_create("parport", (flags & O_CLOEXEC) ? MFD_CLOEXEC : 0);
  if (fd < 0) return -1;
  *slot = openfile{};
  slot->fd = fd;
  slot->port = p.port;
  record("open", p.port);
  return fd;
}

bool isdevice(int fd) { return fileof(fd) != nullptr; }

int closedevice(int fd) {
  openfile* f = fileof(fd);
  if (f->claimlock >= 0) record("release-at-close", f->port);
  unlock(f->claimlock);
  unlock(f->reglock);
  record("close", f->port);
  *f = openfile{};
  return realclose(fd);
}

int ioctldevice(int fd, unsigned long request, void* arg) {
  openfile& f = *fileof(fd);
  switch (request) {
    case PPEXCL:
      if (f.reglock >= 0) return f.excl ? 0 : refuse("excl", f.port, EINVAL);
      f.excl = true;
      record("excl", f.port);
      return 0;
    case PPCLAIM:
      return claim(f);
    case PPRELEASE:
      if (f.claimlock < 0) return refuse("release", f.port, EINVAL);
      unlock(f.claimlock);
      record("release", f.port);
      return 0;
    case PPRDATA:
    case PPRSTATUS:
    case PPRCONTROL:
    case PPWDATA:
    case PPWCONTROL:
      return registers(f, request, static_cast<unsigned char*>(arg));
  }
  return refuse("unhandled-ioctl", f.port, EINVAL);
}

}  // namespace ppdevsim
