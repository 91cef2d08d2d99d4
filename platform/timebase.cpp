// The counting loop, the clock end of the calibrated waits, the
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
  const uint64_t spent = hostns() - t0;
  sim::waited(spent, spent);
}

// A busy wait, as the PC's own delay was: a CPU that sleeps drops its
// clock, and the calibrated loop would then run faster than measured.
void delayms(uint16_t ms) {
  conpush();
  kbdwaited();
  if (host.simulator) {
    sim::delayed(ms);
    if (sim::virtualtime()) return;
  }
  clockwait(ms * msns);
}

void delayus(uint32_t us) {
  kbdwaited();
  const uint64_t ns = uint64_t{us} * 1000;
  if (host.simulator) {
    sim::delayedns(ns);
    if (sim::virtualtime()) return;
  }
  clockwait(ns);
}

uint64_t clockns() { return host.simulator ? sim::now() : hostns(); }

bool virtualclock() { return host.simulator && sim::virtualtime(); }

void waituntil(uint64_t t) {
  kbdwaited();
  const uint64_t now = clockns();
  if (t <= now) return;
  if (host.simulator) {
    sim::delayedns(t - now);
    if (sim::virtualtime()) return;
  }
  // The clock's own start lies after now: the wait ends at t or later.
  clockwait(t - now);
}

uint64_t writtenby(uint64_t before) { return virtualclock() ? before : clockns(); }

// The clock is read until the nominal time has passed: the end is the
// first reading at or past it, whatever the CPU's speed.
void clockwait(uint64_t ns) {
  const uint64_t t0 = hostns();
  uint64_t t = t0;
  while (t - t0 < ns) t = hostns();
  if (host.simulator) sim::waited(t - t0, ns);
}

}  // namespace pc
