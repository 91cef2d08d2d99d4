// A stand-in for the kernel's parallel-port driver (ppdev) and the parport
// entries under /proc, with the simulated PC's ports behind it. It owns
// /dev/parport0-3 and /proc/sys/dev/parport/parport0-3; everything else
// is the real system's. Set up from the PPDEVSIM environment variable:
//   dir=D        claim locks and the claim record (D/claims.txt)
//   ports=LIST   what parport0-3 hold: board, empty or none (the simulator's kinds)
//   chip=NAME  state=FILE  report=FILE  trace=FILE  fault=LIST   the simulator's
//   lp=N,...     another driver (lp) has registered parportN
//   noaccess=N,...  the device file refuses this user (EACCES)
//   nodevice=N,...  /proc shows the port but there is no device file
//   gone=N:COUNT the port vanishes after COUNT register accesses (ENODEV)
// separated by ';'.
#pragma once
#include <sys/stat.h>

#include <string>

namespace ppdevsim {

enum class pathkind { none, device, procdir, baseaddr };

struct ownedpath {
  pathkind kind = pathkind::none;
  int port = -1;
};

// Whether the path is one of ours (kind none: the real system's).
ownedpath owned(const char* path);

// stat and lstat of an owned path: 0, or -1 with errno.
int statowned(ownedpath p, struct stat* st);
// An owned path opened: the device (ppdev state behind the fd) or a file
// of /proc (a memory file with its text); -1 with errno.
int openowned(ownedpath p, int flags);
// The /proc text of base-addr, false when the port is not there.
bool baseaddrtext(int port, std::string& text);

bool isdevice(int fd);
int closedevice(int fd);
int ioctldevice(int fd, unsigned long request, void* arg);

}  // namespace ppdevsim
