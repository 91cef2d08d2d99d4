// The console operations every part shares: the two sounds, the ESC check
// between operations, the common way out of a run, the key wait of the
// hardware test, the Ctrl-Break handler and the Windows check.
#pragma once

void beep();
void sweep(int count, int low, int high, int upstep, int downstep, int ms);
void esccheck();
[[noreturn]] void removeexit(int code);
int stepkey();
void breakhandler();             // installed at start-up; never returns
void terminatehandler(int signo);
bool windowscheck();
