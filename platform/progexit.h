// Ending the program from anywhere: the exit unwinds to main, which
// releases the port, restores the terminal and returns the code. The one
// exit action (the programs' work area) is released on the way out.
#pragma once

namespace pc {

struct programend {
  int code;
};

[[noreturn]] void progexit(int code);

// Run once by every progexit, before the unwind; null for none.
void setexitaction(void (*action)());

}  // namespace pc
