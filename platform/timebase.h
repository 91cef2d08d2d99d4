// The machine's time: the calibrated counting loop and the floor under
// it, the millisecond delay and the clock. On a real PC these are real;
// on the simulator's virtual clock a loop pass costs 10 ns and a delay its
// milliseconds, no real time.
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

// The floor under a calibrated wait. The loop's speed moves with the CPU's
// clock and load after calibration, so a wait also holds until its nominal
// time has passed on the monotonic clock: floorstart when the wait begins,
// floorwait(start, ns) after its loop. On virtual time the loop is exact
// and neither reads a clock.
uint64_t floorstart();
void floorwait(uint64_t start, uint64_t ns);

}  // namespace pc
