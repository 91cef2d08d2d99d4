// Building the LPT table of the real PC from ppdev's device files and the
// base addresses the parport driver shows under /proc, or from --lpt
// addresses for direct I/O.
#include "platform/lpttable.h"

#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace pc {

namespace {

constexpr unsigned long highestbase = 0xFFFD;   // base + 2 is still a port

bool exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

std::string reasonfix(int err) {
  std::string s = std::strerror(err);
  switch (err) {
    case EACCES:
    case EPERM:
      return s + ": add your user to the 'lp' group (sudo usermod -aG lp $USER) and log in again";
    case EBUSY:
      return s + ": another driver (lp, a printer daemon) holds it; stop the printer service"
                 " or unload lp (sudo rmmod lp)";
    case ENXIO:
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

}  // namespace

uint16_t baseaddr(const std::string& path) {
  std::ifstream in(path);
  unsigned long v = 0;
  if (!(in >> v) || v > highestbase) return 0;
  return static_cast<uint16_t>(v);
}

lptscan lpttable(const std::string& root) {
  lptscan scan;
  for (int n = 0; n < 4; ++n) {
    const std::string num = std::to_string(n);
    const std::string dev = root + "/dev/parport" + num;
    const std::string procdir = root + "/proc/sys/dev/parport/parport" + num;
    const std::string shown = "/dev/parport" + num;
    const bool devthere = exists(dev);
    const bool procthere = exists(procdir);
    if (!devthere && !procthere) continue;
    if (!devthere) {
      scan.messages.push_back(lptname(n, shown) +
                              ": no device file: load the ppdev driver (sudo modprobe ppdev)");
      continue;
    }
    const uint16_t base = baseaddr(procdir + "/base-addr");
    if (!base) {
      scan.messages.push_back(lptname(n, shown) + ": no base address in /proc/sys/dev/parport/parport" +
                              num + "/base-addr: the parport driver does not show this port");
      continue;
    }
    const int fd = open(dev.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
      scan.messages.push_back(lptname(n, shown) + ": " + reasonfix(errno));
      continue;
    }
    if (ioctl(fd, PPEXCL) != 0 || ioctl(fd, PPCLAIM) != 0) {
      scan.messages.push_back(lptname(n, shown) + ": " + reasonfix(errno));
      close(fd);
      continue;
    }
    scan.ports[n] = {base, fd};
  }
  return scan;
}

lptscan lptdirect(const std::array<uint16_t, 4>& bases) {
  lptscan scan;
  for (int n = 0; n < 4; ++n) {
    if (!bases[n]) continue;
    char addr[8];
    std::snprintf(addr, sizeof addr, "%03Xh", bases[n]);
#if defined(__x86_64__) || defined(__i386__)
    if (ioperm(bases[n], 3, 1) == 0) {
      scan.ports[n] = {bases[n], -1};
      continue;
    }
    const int err = errno;
    scan.messages.push_back(lptname(n, addr) + ": direct I/O refused: " + std::strerror(err) +
                            ": it needs root or CAP_SYS_RAWIO");
#else
    scan.messages.push_back(lptname(n, addr) + ": direct I/O needs an x86 PC; use ppdev");
#endif
  }
  return scan;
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
  return true;
}

}  // namespace pc
