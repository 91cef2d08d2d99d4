// The counting loop, the clock floor under the calibrated waits, the
// millisecond delay and the clock of the machine in use. On real time the
// loop keeps its counter and limit in volatile memory, read and written on
// every pass, so both calibrated waits cost the same per pass and the
// optimiser cannot shorten them. On the simulator's virtual clock a pass
// costs 10 ns and a delay its ms; the simulator counts both for its report.
#include "platform/timebase.h"

#include "platform/console.h"
#include "platform/hostpc.h"
#include "platform/keyboard.h"

namespace pc {

namespace {

constexpr uint64_t msns = 1000000;

// Inside a floored wait on the simulator's real time: the wait as a whole
// is counted as waiting, so its loops read no clock of their own.
bool flooring = false;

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
  if (flooring) {
    loop(limit);
    return;
  }
  const uint64_t t0 = hostns();
  loop(limit);
  const uint64_t spent = hostns() - t0;
  sim::waited(spent, spent);
}

void delayms(uint16_t ms) {
  conpush();
  kbdwaited();
  const uint64_t t0 = host.simulator ? hostns() : 0;
  if (host.simulator) {
    sim::delayed(ms);
    if (sim::virtualtime()) return;
  }
  // A busy wait, as the PC's own delay was: a CPU that sleeps drops its
  // clock, and the calibrated loop would then run faster than measured.
  const uint64_t end = hostns() + ms * msns;
  while (hostns() < end) {
  }
  if (host.simulator) sim::waited(hostns() - t0, ms * msns);
}

void delayus(uint32_t us) {
  kbdwaited();
  const uint64_t ns = uint64_t{us} * 1000;
  if (host.simulator) {
    sim::delayedns(ns);
    if (sim::virtualtime()) return;
  }
  const uint64_t t0 = hostns();
  while (hostns() - t0 < ns) {
  }
  if (host.simulator) sim::waited(hostns() - t0, ns);
}

uint64_t clockns() { return host.simulator ? sim::now() : hostns(); }

uint64_t floorstart() {
  if (!host.simulator) return hostns();
  if (sim::virtualtime()) return 0;
  flooring = true;
  return hostns();
}

// One clock read when the loop already lasted long enough; otherwise a
// busy wait on the clock, which keeps the CPU's speed as the loop does.
void floorwait(uint64_t start, uint64_t ns) {
  if (host.simulator && sim::virtualtime()) return;
  uint64_t t = hostns();
  while (t - start < ns) t = hostns();
  if (!host.simulator) return;
  flooring = false;
  sim::waited(t - start, ns);
}

}  // namespace pc
