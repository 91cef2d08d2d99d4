// The program's main line: start-up, port choice, banner, checks, the
// per-device loop with its programming cycles, and the return code.
#pragma once
#include <cstdint>

struct runstate {
  int16_t comperror = 0;
  int16_t cycle = 0;
};

extern runstate run;

// Runs the programmer with the DOS-style arguments; returns only through
// the program end (pc::programend).
[[noreturn]] void programmain(int argc, char** argv);
