// The machine the programs run on, process-wide: where port accesses go,
// the LPT table of the real PC, its emulated timer channel 0 and tick
// count, and the machine options taken from the command line.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "sim/machine.h"
#include "sim/pit.h"

namespace pc {

// Where a port access goes. The recorder only replaces the ports; the
// BIOS data, the clock and the speaker stay with the machine.
enum class ioroute : uint8_t { host, sim, record };

// One LPT port of the real PC: its base address and how it is reached.
// A ppdev port is opened at start-up and claimed only when the program
// first reads its table word; until then its registers are not reached.
struct lptport {
  uint16_t base = 0;        // 0: no such port
  int fd = -1;              // the opened /dev/parportN, or -1 for direct I/O
  bool claimed = false;     // PPCLAIM holds it
  bool looked = false;      // the program has read its table word
  bool lost = false;        // a register access failed: the port is gone
  std::string problem;      // why it cannot be used, named at the first look
};

enum class iomode : uint8_t { ppdev, direct };

struct machineoptions {
  bool sim = false;
  sim::config simcfg;
  bool iogiven = false;
  iomode io = iomode::ppdev;
  std::array<uint16_t, 4> lpt{};  // --lpt bases, LPT1..LPT4
  bool lptgiven = false;
  bool batch = false;             // --batch
};

struct hostpc {
  ioroute route = ioroute::host;
  bool simulator = false;         // BIOS, clock and speaker on the simulator
  bool simstarted = false;        // platformstart brought the simulator up
  bool started = false;           // platformstart ran, platformend not yet
  std::array<lptport, 4> lpt{};
  sim::pit timer;
  bool timerready = false;
  uint64_t timerorigin = 0;       // host ns at the timer's time 0
  bool holding = false;           // cli: one tick reading held
  uint32_t heldticks = 0;
  machineoptions options;
};

extern hostpc host;

uint64_t hostns();                // CLOCK_MONOTONIC in ns
// The emulated timer channel 0 of the real PC and its clock (ns since the
// timer was set up from the local time of day).
sim::pit& hosttimer();
uint64_t hosttimerns();

// Drops the LPT table: ports released and closed.
void releaselpt();
// Every port but the one at base released and closed (base 0: all).
void keeplpt(uint16_t base);

}  // namespace pc
