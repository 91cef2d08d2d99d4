// The machine's time: the calibrated counting loop, the busy wait on the
// clock that ends the calibrated waits on real time, the millisecond delay
// and the clock. On a real PC these are real; on the simulator's virtual
// clock a loop pass costs 10 ns and a delay its milliseconds, no real time.
#pragma once
#include <cstdint>

namespace pc {

// One counting loop: counter := 0; while counter <= limit: counter += 1.
// A negative limit makes no pass.
void countloop(int32_t limit);
void delayms(uint16_t ms);
// A busy wait of at least us microseconds on the machine's clock; on the
// simulator's virtual clock it moves the clock on by that much.
void delayus(uint32_t us);
uint64_t clockns();             // the machine's monotonic clock
// A busy wait until clockns() reads at least t: the second edge of a pulse
// timed from its first. On the simulator's virtual clock it moves the
// clock on to t.
void waituntil(uint64_t t);
// The time a port write that took effect between before (clockns() just
// ahead of the write) and now took effect at the latest: a pulse timed
// from it is never short. The simulator's virtual clock stamps a write at
// its start, so there it is before, exactly.
uint64_t writtenby(uint64_t before);

// The simulator's virtual clock: there the calibrated waits run their loop
// passes, which is what moves that clock on.
bool virtualclock();

// The end of a calibrated wait on real time. The loop's speed moves with
// the CPU's clock and load after calibration, so the wait spins on the
// monotonic clock until its nominal ns have passed, never less; counted as
// waiting on the simulator's real time. Not for virtual time.
void clockwait(uint64_t ns);

}  // namespace pc
