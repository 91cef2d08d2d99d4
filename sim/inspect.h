// A look inside the running machine for tests: the board on an LPT port
// and the chip in its socket, to check pin levels directly.
#pragma once

#include "sim/at89.h"
#include "sim/board.h"
#include "sim/chip.h"
#include "sim/eprom.h"

namespace sim {

const board* boardat(int lpt);   // LPT1..LPT4; null for a port with none
const chip* socketchip();        // null when the socket is empty
const at89* socketat89();        // null unless an AT89C sits there
const eprom* socketeprom();      // null unless an EPROM sits there

}  // namespace sim
