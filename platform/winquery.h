// The multiplex interrupt 2Fh, AX=1600h: the Windows enhanced-mode check.
#pragma once
#include <cstdint>

namespace pc {

uint8_t int2f1600();            // AL as returned: never Windows here, 0

}  // namespace pc
