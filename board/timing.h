// Calibrated waits: the counting loop measured against the PC timer,
// the 10 us unit, the pause after every port write, the Max t lines.
// Both waits run their loop passes and never end before their nominal
// time on the monotonic clock.
#pragma once
#include <cstdint>

// Loop passes per 10 us unit. 32 bits: a current PC makes more passes in
// 10 us than a 16-bit constant holds.
struct timingstate {
  int32_t timeconst = 1000;
};

extern timingstate timing;

void calibrate();
void wait10us(int32_t n);       // n x (timeconst + 1) passes, at least n x 10 us
void portpause();               // commconst + 1 passes, at least commconst / timeconst x 10 us
void settlecommconst();          // after the port line: default or the /T line
void maxtrunning(int16_t t);     // "Max t:%3d.%d ms"
void maxtclosing(int16_t t);     // "\rMax t: %d.%d ms\r\n"
// One calibration pass's elapsed time in us from its readings.
int32_t elapsedus(uint32_t start, uint32_t end, uint16_t counts);
