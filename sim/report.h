// The report a run leaves: the final line state at the socket, the tone
// count, the chip, and the breaches with their times.
#pragma once
#include <string>

#include "sim/breaches.h"
#include "sim/chip.h"

namespace sim {

struct reportstate {
  bool ucc = false;
  std::string upp = "off";   // the board's Upp, or the volts at an EPROM's VPP pin
  bool extvpp = false;       // the outside supply on the EPROM's VPP pin
  bool damaged = false;
  bool led = false;     // lit
  unsigned tones = 0;
  uint64_t accesses = 0;
  uint64_t passes = 0;
  uint64_t delayms = 0;
  uint64_t waitns = 0;
  uint64_t nominalns = 0;
  uint64_t readyns = 0;
  uint64_t busypolls = 0;
  uint64_t pulses = 0;       // an EPROM's programming pulses
  uint64_t pulsens = 0;      // and their lengths added up
  std::string chip = "none";
};

bool writereport(const std::string& path, const reportstate& r, const breachlog& log);

}  // namespace sim
