// The small edition's main line: start-up, port search, banner, checks,
// the cycle with its repeats, lock bits, read, signature and READY.
#pragma once
#include <cstdint>

namespace kandip {

struct runstate {
  int16_t comperror = 0;
  int16_t cycle = 1;
};

extern runstate& run;

// Runs the programmer with the DOS-style arguments; returns only through
// the program end (pc::programend).
[[noreturn]] void programmain(int argc, char** argv);

}  // namespace kandip
