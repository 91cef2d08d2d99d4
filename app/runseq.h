// The program's main line: start-up, port choice, banner, checks, the
// per-device loop with its programming cycles, and the return code.
#pragma once
#include <cstdint>

struct runstate {
  int16_t comperror = 0;
  int16_t cycle = 0;
};

extern runstate run;

// A programming cycle is repeated after a compare error only with /E /W
// /C, no /R, and a repeat left.
bool repeatallowed();
// While differences are listed: a waiting key holds the listing until the
// next one; ESC shows "Break" and ends it. True to go on.
bool listingkey();
// The last chip handled failed a check or its write: the run ends with 5.
bool chipfailed();

// Runs the programmer with the DOS-style arguments; returns only through
// the program end (pc::programend).
[[noreturn]] void programmain(int argc, char** argv);
