// What both boards do alike at their socket: declare their trace signals,
// take a chip in, and read the data bus the board's driver and the chip's
// outputs share.
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "sim/chip.h"
#include "sim/trace.h"

namespace sim {

struct signaldecl {
  const char* name;
  int width;
};

// The signals in order under scope; the id of the first.
int declaresignals(vcdtrace& t, const std::string& scope, std::span<const signaldecl> sigs);

// A chip put in the socket sees the lines at once; with a trace, its pins
// join it under scope_socket.
void plugin(chip& c, const socketlines& l, vcdtrace* t, const std::string& scope);

// The board's driver and the chip's outputs on the bus at once read as
// their AND; with neither on, the bus is pulled up.
inline uint8_t databus(const socketlines& l, chip* c) {
  const bool chipout = c && c->outputson();
  if (l.driving) return chipout ? l.data & c->output() : l.data;
  return chipout ? c->output() : 0xFF;
}

}  // namespace sim
