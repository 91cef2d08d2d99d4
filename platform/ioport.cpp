// Port access by address: a plain switch on where the ports go. On the
// real PC, 40h-43h are the emulated timer channel 0, the three registers
// of each LPT port go to ppdev (one ioctl each) or to direct I/O, and
// every other address reads FFh, as an empty bus does.
#include "platform/ioport.h"

#include <linux/ppdev.h>
#include <sys/ioctl.h>
#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
#endif

#include "platform/hostpc.h"
#include "platform/iorecordspace.h"

namespace pc {

namespace {

constexpr uint16_t timerfirst = 0x40;
constexpr uint16_t timerlast = 0x43;

// The LPT port whose registers hold the address, or null.
const lptport* lptof(uint16_t port, unsigned& reg) {
  for (const lptport& p : host.lpt) {
    reg = static_cast<uint16_t>(port - p.base);
    if (p.base && reg < 3) return &p;
  }
  return nullptr;
}

uint8_t lptin(const lptport& p, unsigned reg) {
  if (p.fd < 0) {
#if defined(__x86_64__) || defined(__i386__)
    return inb(static_cast<uint16_t>(p.base + reg));
#else
    return 0xFF;
#endif
  }
  static constexpr unsigned long request[3] = {PPRDATA, PPRSTATUS, PPRCONTROL};
  unsigned char v = 0xFF;
  ioctl(p.fd, request[reg], &v);
  return v;
}

void lptout(const lptport& p, unsigned reg, uint8_t value) {
  if (p.fd < 0) {
#if defined(__x86_64__) || defined(__i386__)
    outb(value, static_cast<uint16_t>(p.base + reg));
#endif
    return;
  }
  unsigned char v = value;
  if (reg == 0) ioctl(p.fd, PPWDATA, &v);
  else if (reg == 2) ioctl(p.fd, PPWCONTROL, &v);
}

uint8_t hostin(uint16_t port) {
  if (port >= timerfirst && port <= timerlast) return hosttimer().read(port, hosttimerns());
  unsigned reg = 0;
  const lptport* p = lptof(port, reg);
  return p ? lptin(*p, reg) : 0xFF;
}

void hostout(uint16_t port, uint8_t value) {
  if (port >= timerfirst && port <= timerlast) {
    hosttimer().write(port, value, hosttimerns());
    return;
  }
  unsigned reg = 0;
  const lptport* p = lptof(port, reg);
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
