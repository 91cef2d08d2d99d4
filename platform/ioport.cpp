// Port access by address: a plain switch on where the ports go. On the
// real PC, 40h-43h are the emulated timer channel 0, the three registers
// of each LPT port go to ppdev (one ioctl each) or to direct I/O, and
// every other address reads FFh, as an empty bus does.
#include "platform/ioport.h"

#include <errno.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
#endif

#include <cstdio>
#include <cstring>

#include "platform/console.h"
#include "platform/hostpc.h"
#include "platform/iorecordspace.h"
#include "platform/progexit.h"
#include "platform/progname.h"

namespace pc {

namespace {

constexpr uint16_t timerfirst = 0x40;
constexpr uint16_t timerlast = 0x43;

// The code of a hardware failure, the same in every edition.
constexpr int hwfailure = 3;

// The LPT port whose registers hold the address, or null. A ppdev port
// is reached only while claimed, and never again once it is gone.
lptport* lptof(uint16_t port, unsigned& reg) {
  for (lptport& p : host.lpt) {
    reg = static_cast<uint16_t>(port - p.base);
    if (p.base && reg < 3 && (p.fd < 0 || p.claimed) && !p.lost) return &p;
  }
  return nullptr;
}

// A register ioctl failed: the port went away under the run (an adapter
// unplugged, the driver unloaded). Nothing more can reach the board, so
// the run stops here, and the user is told that the socket may still be
// powered.
[[noreturn]] void portlost(lptport& p) {
  const int err = errno;
  p.lost = true;
  const long n = &p - host.lpt.data();
  errprintf("\r\n%s: LPT%ld (/dev/parport%ld): %s: the port stopped answering; the socket"
            " may still be powered: switch the board off before you take out the chip\r\n",
            progname(), n + 1, n, std::strerror(err));
  progexit(hwfailure);
}

uint8_t lptin(lptport& p, unsigned reg) {
  if (p.fd < 0) {
#if defined(__x86_64__) || defined(__i386__)
    return inb(static_cast<uint16_t>(p.base + reg));
#else
    return 0xFF;
#endif
  }
  static constexpr unsigned long request[3] = {PPRDATA, PPRSTATUS, PPRCONTROL};
  unsigned char v = 0xFF;
  if (ioctl(p.fd, request[reg], &v) != 0) portlost(p);
  return v;
}

void lptout(lptport& p, unsigned reg, uint8_t value) {
  if (p.fd < 0) {
#if defined(__x86_64__) || defined(__i386__)
    outb(value, static_cast<uint16_t>(p.base + reg));
#endif
    return;
  }
  unsigned char v = value;
  if (reg == 1) return;  // the status register takes no writes
  if (ioctl(p.fd, reg == 0 ? PPWDATA : PPWCONTROL, &v) != 0) portlost(p);
}

uint8_t hostin(uint16_t port) {
  if (port >= timerfirst && port <= timerlast) return hosttimer().read(port, hosttimerns());
  unsigned reg = 0;
  lptport* p = lptof(port, reg);
  return p ? lptin(*p, reg) : 0xFF;
}

void hostout(uint16_t port, uint8_t value) {
  if (port >= timerfirst && port <= timerlast) {
    hosttimer().write(port, value, hosttimerns());
    return;
  }
  unsigned reg = 0;
  lptport* p = lptof(port, reg);
  if (p) lptout(*p, reg, value);
}

}  // namespace

uint8_t inportb(uint16_t port) {
  switch (host.route) {
    case ioroute::sim:
      return sim::in(port);
    case ioroute::record:
      return recordin(port);
    case ioroute::host:
      break;
  }
  return hostin(port);
}

void outportb(uint16_t port, uint8_t value) {
  switch (host.route) {
    case ioroute::sim:
      sim::out(port, value);
      return;
    case ioroute::record:
      recordout(port, value);
      return;
    case ioroute::host:
      break;
  }
  hostout(port, value);
}

}  // namespace pc
