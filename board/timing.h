// Calibrated waits: the counting loop measured against the PC timer,
// the 10 us unit, the pause after every port write, the Max t lines.
#pragma once
#include <cstdint>

struct timingstate {
  int16_t timeconst = 1000;
};

extern timingstate timing;

void calibrate();
void wait10us(int32_t n);
void portpause();
void settlecommconst();          // after the port line: default or the /T line
void maxtrunning(int16_t t);     // "Max t:%3d.%d ms"
void maxtclosing(int16_t t);     // "\rMax t: %d.%d ms\r\n"
// One calibration pass's elapsed time in us from its readings.
int32_t elapsedus(uint32_t start, uint32_t end, uint16_t counts);
