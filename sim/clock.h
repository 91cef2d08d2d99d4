// The simulated machine's clock: virtual (a counter that accesses, loop
// passes and delays move on) or real (the host's monotonic clock since
// the machine started). Read only where a time is needed.
#pragma once
#include <cstdint>

namespace sim::clock {

extern bool virt;
extern uint64_t vnow;        // virtual ns since start
extern uint64_t realstart;   // host monotonic ns at start

uint64_t hostns();           // host CLOCK_MONOTONIC in ns
void startclock(bool virtualtime);

inline uint64_t now() { return virt ? vnow : hostns() - realstart; }

}  // namespace sim::clock
