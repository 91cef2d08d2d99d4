// A look inside the running machine for tests: the board on an LPT port
// and the chip in its socket, to check pin levels directly.
#pragma once

#include "sim/at89.h"
#include "sim/board.h"
#include "sim/mainboard.h"
#include "sim/smallboard.h"
#include "sim/chip.h"
#include "sim/eprom.h"

namespace sim {

const board* boardon(int lpt);           // LPT1..LPT4; null for a port with none
const mainboard* boardat(int lpt);       // null unless a main board model is there
const smallboard* smallboardat(int lpt); // null unless a small board model is there
const chip* socketchip();        // null when the socket is empty
const at89* socketat89();        // null unless an AT89C sits there
const eprom* socketeprom();      // null unless an EPROM sits there

}  // namespace sim
