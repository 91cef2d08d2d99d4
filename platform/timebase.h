// The machine's time: the calibrated counting loop, the millisecond delay
// and the clock. On a real PC these are real; on the simulator's virtual
// clock a loop pass costs 10 ns and a delay its milliseconds, no real time.
#pragma once
#include <cstdint>

namespace pc {

// One counting loop: counter := 0; while counter <= limit: counter += 1.
// A negative limit makes no pass.
void countloop(int32_t limit);
void delayms(uint16_t ms);
uint64_t clockns();             // the machine's monotonic clock

}  // namespace pc
