// The recording I/O space's two accesses, for the port dispatch.
#pragma once
#include <cstdint>

namespace pc {

uint8_t recordin(uint16_t port);
void recordout(uint16_t port, uint8_t value);

}  // namespace pc
