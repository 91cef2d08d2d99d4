// The counting loop, the millisecond delay and the clock of the machine in
// use. On real time the loop keeps its counter and limit in volatile
// memory, read and written on every pass, so both calibrated waits cost
// the same per pass and the optimiser cannot shorten them. On the
// simulator's virtual clock a pass costs 10 ns and a delay its ms; the
// simulator counts both for its report.
#include "platform/timebase.h"

#include <cerrno>
#include <ctime>

#include "platform/console.h"
#include "platform/hostpc.h"

namespace pc {

namespace {

constexpr uint64_t msns = 1000000;

}  // namespace

namespace {

void loop(int32_t limit) {
  volatile int32_t counter = 0;
  volatile int32_t last = limit;
  while (counter <= last) counter = counter + 1;
}

}  // namespace

void countloop(int32_t limit) {
  if (!host.simulator) {
    loop(limit);
    return;
  }
  if (limit >= 0) sim::looppasses(static_cast<uint64_t>(limit) + 1);
  if (sim::virtualtime()) return;
  const uint64_t t0 = hostns();
  loop(limit);
  sim::waited(hostns() - t0);
}

void delayms(uint16_t ms) {
  conflush();
  const uint64_t t0 = host.simulator ? hostns() : 0;
  if (host.simulator) {
    sim::delayed(ms);
    if (sim::virtualtime()) return;
  }
  timespec deadline;
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  const uint64_t ns = static_cast<uint64_t>(deadline.tv_nsec) + ms * msns;
  deadline.tv_sec += static_cast<time_t>(ns / 1000000000ull);
  deadline.tv_nsec = static_cast<long>(ns % 1000000000ull);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
  }
  if (host.simulator) sim::waited(hostns() - t0);
}

uint64_t clockns() { return host.simulator ? sim::now() : hostns(); }

}  // namespace pc
