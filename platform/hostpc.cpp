// The process-wide machine state, the host clock and the real PC's timer
// channel 0, which runs on the host's monotonic clock since Linux gives a
// program no access to the PIT.
#include "platform/hostpc.h"

#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <ctime>

namespace pc {

hostpc host;

namespace {

// The BIOS tick count for the local time of day now.
uint32_t ticksoftheday() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local;
  localtime_r(&ts.tv_sec, &local);
  const uint64_t ns = (local.tm_hour * 3600ull + local.tm_min * 60ull + local.tm_sec) *
                          1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
  // In µs, so that the product stays below 2^64.
  return static_cast<uint32_t>(ns / 1000 * sim::pit::ticksperday / 86400000000ull) %
         sim::pit::ticksperday;
}

}  // namespace

uint64_t hostns() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

sim::pit& hosttimer() {
  if (!host.timerready) {
    host.timerorigin = hostns();
    host.timer.reset(0, ticksoftheday());
    host.timerready = true;
  }
  return host.timer;
}

uint64_t hosttimerns() {
  hosttimer();
  return hostns() - host.timerorigin;
}

namespace {

void dropport(lptport& p) {
  if (p.fd >= 0) {
    if (p.claimed) ioctl(p.fd, PPRELEASE);
    close(p.fd);
  }
  p = lptport{};
}

}  // namespace

void releaselpt() {
  for (lptport& p : host.lpt) dropport(p);
}

void keeplpt(uint16_t base) {
  for (lptport& p : host.lpt) {
    if (base && p.base == base) continue;
    dropport(p);
    p.looked = true;
  }
}

}  // namespace pc
