// The counting loop, the millisecond delay and the clock of the machine in
// use. On real time the loop keeps its counter and limit in volatile
// memory, read and written on every pass, so both calibrated waits cost
// the same per pass and the optimiser cannot shorten them. On the
// simulator's virtual clock a pass costs 10 ns and a delay its ms.
#include "platform/timebase.h"

#include <cerrno>
#include <ctime>

#include "platform/console.h"
#include "platform/hostpc.h"

namespace pc {

namespace {

constexpr uint64_t passns = 10;
constexpr uint64_t msns = 1000000;

bool virtualclock() { return host.simulator && sim::virtualtime(); }

}  // namespace

void countloop(int16_t limit) {
  if (virtualclock()) {
    if (limit >= 0) sim::advance((static_cast<uint64_t>(limit) + 1) * passns);
    return;
  }
  // 32 bits wide so that a limit of 32767 ends instead of wrapping.
  volatile int32_t counter = 0;
  volatile int32_t last = limit;
  while (counter <= last) counter = counter + 1;
}

void delayms(uint16_t ms) {
  conflush();
  if (virtualclock()) {
    sim::advance(ms * msns);
    return;
  }
  timespec deadline;
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  const uint64_t ns = static_cast<uint64_t>(deadline.tv_nsec) + ms * msns;
  deadline.tv_sec += static_cast<time_t>(ns / 1000000000ull);
  deadline.tv_nsec = static_cast<long>(ns % 1000000000ull);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
  }
}

uint64_t clockns() { return host.simulator ? sim::now() : hostns(); }

}  // namespace pc
