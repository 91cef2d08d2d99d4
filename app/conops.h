// The console operations every part shares (base floor of app/): the two
// sounds as /Q leaves them, the ESC check between operations, the common
// way out of a run, the key wait of the hardware test, the Ctrl-Break
// handler and the Windows check. The key rules that every edition shares
// are the platform's (platform/runkeys.h).
#pragma once
#include <cstdint>

void beep();
void sweep(int count, int low, int high, int upstep, int downstep, int ms);
void esccheck();
[[noreturn]] void escstop();     // what ESC does: socket off, "TERMINATED", the way out
[[noreturn]] void removeexit(int code);
int stepkey();
void breakhandler();             // installed at start-up; never returns
void terminatehandler(int code);
bool windowscheck();
