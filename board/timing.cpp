// Calibrated waits: the counting loop timed against channel 0 of the PC
// timer and the BIOS tick count, the 10 us unit and the pause after every
// port write, which end on the monotonic clock on real time, the
// time-constant line and the Max t lines.
#include "board/timing.h"

#include "app/settings.h"
#include "catalog/catalog.h"
#include "platform/bios.h"
#include "platform/console.h"
#include "platform/ioport.h"
#include "platform/keyboard.h"
#include "platform/timebase.h"


namespace {

constexpr uint16_t pitdata = 0x40;
constexpr uint16_t pitcommand = 0x43;
constexpr uint32_t ticksperday = 0x1800B0;

// One pass between two timer accesses, so the timer chip sees separate
// bus cycles.
void timerpause() { pc::countloop(0); }

// Channel 0, low then high byte, mode 2, binary, count 0 (65536): the
// count restarts from the full period when the high byte arrives.
void timerstart() {
  pc::outportb(pitcommand, 0x34);
  timerpause();
  pc::outportb(pitdata, 0x00);
  timerpause();
  pc::outportb(pitdata, 0x00);
}

// The two words of the tick count, read with the timer interrupt held off
// so they belong together.
uint32_t tickcount() {
  pc::disable();
  uint32_t low = pc::biosword(0x6C);
  uint32_t high = pc::biosword(0x6E);
  pc::enable();
  return high << 16 | low;
}

// n units of timeconst + 1 passes each: what calibrate times, and what
// wait10us runs on virtual time.
void unitloop(int32_t n) {
  volatile int32_t units = 0;
  while (units < n) {
    pc::countloop(timing.timeconst);
    units = units + 1;
  }
}

}  // namespace

int32_t elapsedus(uint32_t start, uint32_t end, uint16_t counts) {
  if (start > end) end += ticksperday;  // passed midnight
  if ((start >> 16) != (end >> 16)) return 0;
  // 54929 us per BIOS tick, 0.8381 us per timer count. The sum wraps as
  // the signed 32-bit arithmetic of the measurement does.
  uint32_t us = (end - start) * 54929u + uint32_t(counts) * 8381u / 10000u;
  return int32_t(us);
}

void calibrate() {
  for (int pass = 0; pass < 4; ++pass) {
    timerstart();
    uint32_t start = tickcount();
    timerstart();

    unitloop(100);  // meant to last 1000 us

    pc::outportb(pitcommand, 0x00);  // latch channel 0
    uint32_t end = tickcount();
    timerpause();
    uint16_t low = pc::inportb(pitdata);
    timerpause();
    uint16_t high = pc::inportb(pitdata);
    uint16_t counts = uint16_t(-(high << 8 | low));

    int32_t elapsed = elapsedus(start, end, counts);
    // A pass that crossed a 65536-tick boundary, or measured nothing,
    // keeps the constant it started with.
    if (elapsed > 0) {
      timing.timeconst = timing.timeconst * 1000 / elapsed + 1;
    }
    pc::delayms(10);
  }
}

// On real time the clock ends the wait: the calibrated count is only as
// good as the loop's speed at calibration, and a CPU's clock and load move
// it, so the wait spins until its nominal time has passed and no longer.
// A wait may come out long (preempted), never short. On virtual time the
// loop's passes are the wait.
void wait10us(int32_t n) {
  pc::kbdwaited();
  if (n <= 0) return;
  if (pc::virtualclock()) {
    unitloop(n);
    return;
  }
  pc::clockwait(uint64_t(n) * 10000);
}

bool fasttiming() { return rs.fast != 0; }

// commconst / timeconst units of 10 us on the clock (the time commconst
// + 1 passes take at the calibrated speed); commconst + 1 passes on virtual
// time. /T0 and the unset -1 ask for no time: one pass or none, no clock
// read. With --fast none: the board's latches and shift registers need
// nanoseconds, and a write to a real LPT port itself lasts about a
// microsecond.
void portpause() {
  if (fasttiming()) return;
  if (rs.commconst <= 0 || timing.timeconst <= 0 || pc::virtualclock()) {
    pc::countloop(rs.commconst);
    return;
  }
  // Rounded up: the pause must not be short by a fraction of a ns.
  const uint64_t tc = uint64_t(timing.timeconst);
  pc::clockwait((uint64_t(rs.commconst) * 10000 + tc - 1) / tc);
}

void settlecommconst() {
  if (rs.commconst == -1) {
    rs.commconst = timing.timeconst;
    return;
  }
  pc::textattr(pc::brown);
  pc::cprintf("Time constant for 10 \xE6s: %d, setting: %d\r\n", timing.timeconst,
              rs.commconst);
}

void maxtrunning(int16_t t) { pc::cprintf("Max t:%3d.%d ms", t / 10, t % 10); }

void maxtclosing(int16_t t) { pc::cprintf("\rMax t: %d.%d ms\r\n", t / 10, t % 10); }
