// The small edition's console operations: the two sounds (the
// platform's, never silenced), the ESC check between operations, the way
// out with its "Remove IC" prompt, and the break and terminate handlers.
#pragma once

#include <cstdint>

#include "platform/sounds.h"

namespace kandip {

using pc::beep;
using pc::sweep;

void esccheck();
[[noreturn]] void escstop();     // as ESC: socket off, TERMINATED, the remove prompt
[[noreturn]] void removeexit(int code);
void breakhandler();             // Ctrl-C; never returns
void terminatehandler(int code);

}  // namespace kandip
