// The simulated machine's clock: virtual (a counter that accesses, loop
// passes and delays move on) or real (the host's monotonic clock since
// the machine started). Read only where a time is needed.
#pragma once
#include <cstdint>

namespace sim::clock {

extern bool virt;
extern uint64_t vnow;        // virtual ns since start
extern uint64_t realstart;   // host monotonic ns at start
extern int stilldepth;       // standstills open now

uint64_t hostns();           // host CLOCK_MONOTONIC in ns
void startclock(bool virtualtime);

inline uint64_t now() { return virt ? vnow : hostns() - realstart; }

// The simulator's own work that a real PC and chip do not have (the
// chip's state file: an erased page, a .meta rewritten with its fsync).
// On real time the clock stands still meanwhile, so that the lines the
// program changes around it keep their spacing; virtual time has nothing
// to take out. Only the outermost of nested ones counts the time.
class standstill {
 public:
  standstill() : outer_(stilldepth++ == 0 && !virt), from_(outer_ ? hostns() : 0) {}
  ~standstill() {
    --stilldepth;
    if (outer_) realstart += hostns() - from_;
  }
  standstill(const standstill&) = delete;
  standstill& operator=(const standstill&) = delete;

 private:
  bool outer_;
  uint64_t from_;
};

}  // namespace sim::clock
