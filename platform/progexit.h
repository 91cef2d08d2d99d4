// Ending the program from anywhere: the exit unwinds to main, which
// releases the port, restores the terminal and returns the code.
#pragma once

namespace pc {

struct programend {
  int code;
};

[[noreturn]] void progexit(int code);

}  // namespace pc
