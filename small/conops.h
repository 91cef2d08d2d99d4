// The small edition's console operations: the two sounds (never
// silenced), the ESC check between operations, the way out with its
// "Remove IC" prompt, and the break and terminate handlers.
#pragma once

#include <cstdint>

namespace kandip {

void beep();
void sweep(int count, int low, int high, int upstep, int downstep, int ms);
void esccheck();
[[noreturn]] void escstop();     // as ESC: socket off, TERMINATED, the remove prompt
// Standard input has ended and a second of the machine's time has passed
// since `since`: no key, and so no ESC, can ever come.
bool nokeycomes(uint64_t since);
[[noreturn]] void removeexit(int code);
void breakhandler();             // Ctrl-C; never returns
void terminatehandler(int signo);

}  // namespace kandip
