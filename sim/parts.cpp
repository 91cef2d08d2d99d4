// The part table. The AT89C1051's signature is not confirmed by its data
// sheet; it answers as the catalogue expects (that of the 2051). The
// third byte of the 40-pin parts tells the programming level: FFh for
// 12 V, 05h for 5 V.
#include "sim/parts.h"

namespace sim {

namespace {
constexpr std::array<part, 9> parts{{
    {"AT89C1051", 1024, true, {0x1E, 0x21, 0xFF}, false, 0x03FF},
    {"AT89C2051", 2048, true, {0x1E, 0x21, 0xFF}, false, 0x07FF},
    {"AT89C4051", 4096, true, {0x1E, 0x41, 0xFF}, false, 0x0FFF},
    {"AT89C51", 4096, false, {0x1E, 0x51, 0xFF}, false, 0x0FFF},
    {"AT89C52", 8192, false, {0x1E, 0x52, 0xFF}, false, 0x1FFF},
    {"AT89C55", 20480, false, {0x1E, 0x55, 0xFF}, false, 0x7FFF},
    {"AT89C51-5", 4096, false, {0x1E, 0x51, 0x05}, true, 0x0FFF},
    {"AT89C52-5", 8192, false, {0x1E, 0x52, 0x05}, true, 0x1FFF},
    {"AT89C55-5", 20480, false, {0x1E, 0x55, 0x05}, true, 0x7FFF},
}};
}  // namespace

const part* findpart(std::string_view name) {
  for (const part& p : parts)
    if (p.name == name) return &p;
  return nullptr;
}

}  // namespace sim
