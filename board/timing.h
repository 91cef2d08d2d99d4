// Calibrated waits: the counting loop measured against the PC timer,
// the 10 us unit, the pause after every port write, the Max t lines.
// On real time both waits end when their nominal time has passed on the
// monotonic clock; on virtual time they run their loop passes.
#pragma once
#include <cstdint>

// Loop passes per 10 us unit. 32 bits: a current PC makes more passes in
// 10 us than a 16-bit constant holds.
struct timingstate {
  int32_t timeconst = 1000;
};

extern timingstate& timing;

// --fast: the data sheets' waits in the AT89C procedures and the EPROM
// writes, and no pause after a port write.
bool fasttiming();

// The waits --fast puts in the place of the original's, from the data
// sheets, each with margin.
namespace fastwait {
// Ucc on: the board's supply and its capacitors, and the start of a
// 40-pin part's oscillator.
constexpr uint16_t supplyms = 10;
constexpr uint16_t supplyoffms = 5;    // Ucc off, and again at the end of the power-down
constexpr uint16_t uppms = 1;          // Upp switched at power-up and power-down
constexpr int32_t uppsetup = 2;        // units: Upp to PROG low, at least 10 us
constexpr int32_t strobe = 2;          // units: 20 us of the 1-110 us window
constexpr int32_t uppfall = 1;         // units: Upp back at 5 V before the next step
constexpr int32_t upphold = 2;         // units: erase PROG high to Upp's fall, at least 10 us
constexpr uint32_t busyus = 2;         // PROG high to BUSY low: at most 1 us
constexpr uint32_t xtalus = 1;         // XTAL1 high, at least 0.2 us
// units: address to data valid on a 40-pin part, 48 oscillator periods
// (16 us at the slowest 3 MHz).
constexpr int32_t addrsettle = 2;
// EPROMs. Every sheet: address, data, /OE (/G) and VPP set-up before a
// pulse and data and /OE hold after it 2 us, the 27C512's and 2732's
// /G/VPP 2 us after /E rises.
constexpr uint32_t edgeus = 2;
constexpr int32_t uppoff = 2;          // units: the board's Upp switched off, as on
// The outside supply switched onto VPP by M2: its switch settles as the
// board's Upp does; switched off, it discharges through the board, for
// which the original's 500 us is kept.
constexpr uint32_t extonus = 20;
constexpr uint32_t extoffus = 500;
}  // namespace fastwait

void calibrate();
void wait10us(int32_t n);       // n x 10 us; virtual time: n x (timeconst + 1) passes
void portpause();               // commconst / timeconst x 10 us; virtual: commconst + 1 passes
void settlecommconst();          // after the port line: default or the /T line
void maxtrunning(int16_t t);     // "Max t:%3d.%d ms"
void maxtclosing(int16_t t);     // "\rMax t: %d.%d ms\r\n"
// One calibration pass's elapsed time in us from its readings.
int32_t elapsedus(uint32_t start, uint32_t end, uint16_t counts);
