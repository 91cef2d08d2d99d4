// I/O port access by address, routed to the owner of the address: the
// simulator, Linux ppdev, direct I/O (ioperm), or a recording space for
// tests. Ports 40h-43h are channel 0 of the PC timer.
#pragma once
#include <cstdint>

namespace pc {

uint8_t inportb(uint16_t port);
void outportb(uint16_t port, uint8_t value);

}  // namespace pc
