// The machine clock's state and the host clock behind real time.
#include "sim/clock.h"

#include <ctime>

namespace sim::clock {

bool virt = false;
uint64_t vnow = 0;
uint64_t realstart = 0;
int stilldepth = 0;

uint64_t hostns() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

void startclock(bool virtualtime) {
  virt = virtualtime;
  vnow = 0;
  realstart = hostns();
}

}  // namespace sim::clock
