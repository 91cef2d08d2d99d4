// The program's main line (top floor of app/): start-up, port choice,
// banner, checks, the per-device loop with its programming cycles, and
// the return code.
#pragma once

// The last chip handled failed a check or its write: the run ends with 5.
bool chipfailed();

// Runs the programmer with the DOS-style arguments; returns only through
// the program end (pc::programend).
[[noreturn]] void programmain(int argc, char** argv);
