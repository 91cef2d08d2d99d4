// Building the LPT table of the real PC from ppdev's device files and the
// base addresses the parport driver shows under /proc, or from --lpt
// addresses for direct I/O; claiming a port when the program looks at it.
#include "platform/lpttable.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <linux/ppdev.h>
#include <dirent.h>
#include <sys/auxv.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform/console.h"
#include "platform/progname.h"

namespace pc {

namespace {

constexpr unsigned long highestbase = 0xFFFD;   // base + 2 is still a port

bool exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// Why open or the claim refused the port, and what frees it. An open
// fails with ENXIO or ENODEV when ppdev is not loaded; the claim fails
// with ENXIO when another driver (lp) or program has the port registered,
// so that no exclusive access can be granted.
enum class stage { open, claim };

std::string reasonfix(int err, stage at) {
  std::string s = std::strerror(err);
  switch (err) {
    case EACCES:
    case EPERM:
      return s + ": add your user to the 'lp' group (sudo usermod -aG lp $USER) and log in again";
    case EBUSY:
      return s + ": another driver (lp, a printer daemon) holds it; stop the printer service"
                 " or unload lp (sudo rmmod lp)";
    case ENXIO:
      if (at == stage::claim)
        return s + ": another driver or program holds the port; unload the printer driver"
                   " (sudo rmmod lp) or stop the program that uses the port";
      return s + ": load the ppdev driver (sudo modprobe ppdev)";
    case ENODEV:
      return s + ": load the ppdev driver (sudo modprobe ppdev)";
    case ENOTTY:
    case EINVAL:
    case EISDIR:
      return s + ": this is not a ppdev parallel port device";
    default:
      return s;
  }
}

std::string lptname(int n, const std::string& what) {
  return "LPT" + std::to_string(n + 1) + " (" + what + ")";
}

std::string devname(int n) { return "/dev/parport" + std::to_string(n); }

}  // namespace

uint16_t baseaddr(const std::string& path) {
  std::ifstream in(path);
  unsigned long v = 0;
  if (!(in >> v) || v > highestbase) return 0;
  return static_cast<uint16_t>(v);
}

std::array<lptport, 4> lpttable(const std::string& root) {
  std::array<lptport, 4> ports{};
  for (int n = 0; n < 4; ++n) {
    const std::string num = std::to_string(n);
    const std::string dev = root + devname(n);
    const std::string procdir = root + "/proc/sys/dev/parport/parport" + num;
    const bool devthere = exists(dev);
    const bool procthere = exists(procdir);
    lptport& p = ports[n];
    if (!devthere && !procthere) continue;
    if (!devthere) {
      p.problem = lptname(n, devname(n)) +
                  ": no device file: load the ppdev driver (sudo modprobe ppdev)";
      continue;
    }
    const uint16_t base = baseaddr(procdir + "/base-addr");
    if (!base) {
      p.problem = lptname(n, devname(n)) + ": no base address in /proc/sys/dev/parport/parport" +
                  num + "/base-addr: the parport driver does not show this port";
      continue;
    }
    const int fd = open(dev.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
      p.problem = lptname(n, devname(n)) + ": " + reasonfix(errno, stage::open);
      continue;
    }
    p.base = base;
    p.fd = fd;
  }
  return ports;
}

std::array<lptport, 4> lptdirect(const std::array<uint16_t, 4>& bases) {
  std::array<lptport, 4> ports{};
  for (int n = 0; n < 4; ++n) {
    if (!bases[n]) continue;
    char addr[8];
    std::snprintf(addr, sizeof addr, "%03Xh", bases[n]);
#if defined(__x86_64__) || defined(__i386__)
    if (ioperm(bases[n], 3, 1) == 0) {
      ports[n].base = bases[n];
      continue;
    }
    const int err = errno;
    ports[n].problem = lptname(n, addr) + ": direct I/O refused: " + std::strerror(err) +
                       (err == ENOSYS ? ": this kernel has no direct port access; use ppdev"
                                        " (--io=ppdev)"
                                      : ": it needs root or CAP_SYS_RAWIO");
#else
    ports[n].problem = lptname(n, addr) + ": direct I/O needs an x86 PC; use ppdev";
#endif
  }
  return ports;
}

bool lptclaim(lptport& p, int n) {
  if (ioctl(p.fd, PPEXCL) == 0 && ioctl(p.fd, PPCLAIM) == 0) {
    p.claimed = true;
    return true;
  }
  const std::string problem = lptname(n, devname(n)) + ": " + reasonfix(errno, stage::claim);
  close(p.fd);
  p = lptport{};
  p.problem = problem;
  return false;
}

uint16_t lptword(int n) {
  lptport& p = host.lpt[n];
  if (!p.looked) {
    p.looked = true;
    if (p.problem.empty() && p.fd >= 0) lptclaim(p, n);
    if (!p.problem.empty()) {
      errprintf("%s: %s\n", progname(), p.problem.c_str());
    }
  }
  return p.problem.empty() && !p.lost ? p.base : 0;
}

bool raisedrights() {
  return getauxval(AT_SECURE) != 0 || getuid() != geteuid() || getgid() != getegid();
}

// Any user may start a set-user-ID program: the addresses it writes to
// must be parallel ports, not the keyboard controller, the CMOS clock or
// a disk.
std::string lptrefused(const std::array<uint16_t, 4>& bases, const std::string& root) {
  std::vector<uint16_t> allowed = {0x378, 0x278, 0x3BC};
  const std::string procdir = root + "/proc/sys/dev/parport";
  if (DIR* d = opendir(procdir.c_str())) {
    while (const dirent* e = readdir(d))
      if (std::strncmp(e->d_name, "parport", 7) == 0)
        if (const uint16_t b = baseaddr(procdir + "/" + e->d_name + "/base-addr")) allowed.push_back(b);
    closedir(d);
  }
  for (const uint16_t b : bases) {
    if (!b || std::find(allowed.begin(), allowed.end(), b) != allowed.end()) continue;
    char addr[8];
    std::snprintf(addr, sizeof addr, "%03Xh", b);
    return std::string("--lpt: ") + addr +
           " is not a parallel port: with raised rights only the ports the kernel lists"
           " (/proc/sys/dev/parport/*/base-addr) and 378h, 278h, 3BCh may be used";
  }
  return "";
}

// A user other than root holding capabilities (a file capability such as
// cap_sys_rawio+ep, or ambient ones handed down) gives up every one: the
// ports already granted stay usable (ioperm's map, the open ppdev files).
bool dropcapabilities(std::string& msg) {
  if (getuid() == 0) return true;
  __user_cap_header_struct head{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct caps[2]{};
  if (syscall(SYS_capget, &head, caps) != 0) {
    msg = std::string("cannot look at the capabilities: ") + std::strerror(errno);
    return false;
  }
  bool any = false;
  for (const auto& c : caps) any = any || c.effective || c.permitted || c.inheritable;
  if (!any) return true;
  prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
  __user_cap_data_struct none[2]{};
  if (syscall(SYS_capset, &head, none) != 0) {
    msg = std::string("cannot drop the capabilities: ") + std::strerror(errno);
    return false;
  }
  return true;
}

bool droprights(std::string& msg) {
  if (getgid() != getegid() && setgid(getgid()) != 0) {
    msg = std::string("cannot drop the raised group id: ") + std::strerror(errno);
    return false;
  }
  if (getuid() != geteuid() && setuid(getuid()) != 0) {
    msg = std::string("cannot drop the raised user id: ") + std::strerror(errno);
    return false;
  }
  return dropcapabilities(msg);
}

}  // namespace pc
