// The BIOS data area at segment 0040h, read only: the LPT base-address
// table (offsets 08h-0Eh) and the timer tick count (6Ch low, 6Eh high).
// Interrupts are never really disabled here; the two words of the tick
// count are taken from one reading.
#pragma once
#include <cstdint>

namespace pc {

uint16_t biosword(uint16_t offset);
// The port the program has chosen (0: none). On the real PC every other
// port it claimed is given back, so a printer on it can print again.
void portchosen(uint16_t base);
void disable();                 // cli: holds the tick count for the next reads
void enable();                  // sti

}  // namespace pc
