// The console operations every part shares (base floor of app/): the two
// sounds, the ESC check between operations, the key that holds a listing,
// the common way out of a run, the key wait of the hardware test, the
// Ctrl-Break handler and the Windows check.
#pragma once
#include <cstdint>

void beep();
void sweep(int count, int low, int high, int upstep, int downstep, int ms);
void esccheck();
[[noreturn]] void escstop();     // what ESC does: socket off, "TERMINATED", the way out
// A wait that only a key ends, begun at since on the machine's clock: true
// once standard input has ended, so nobody can press a key any more, and
// the wait has lasted a second. The wait then ends as ESC would.
bool nokeycomes(uint64_t since);
// While differences are listed: a waiting key holds the listing until the
// next one; ESC shows "Break" and ends it. True to go on.
bool listingkey();
[[noreturn]] void removeexit(int code);
int stepkey();
void breakhandler();             // installed at start-up; never returns
void terminatehandler(int signo);
bool windowscheck();
