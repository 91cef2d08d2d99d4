// The small edition's console operations: the two sounds (never
// silenced), the ESC check between operations, the way out with its
// "Remove IC" prompt, and the break and terminate handlers.
#pragma once

namespace kandip {

void beep();
void sweep(int count, int low, int high, int upstep, int downstep, int ms);
void esccheck();
[[noreturn]] void removeexit(int code);
void breakhandler();             // Ctrl-C; never returns
void terminatehandler(int signo);

}  // namespace kandip
