// Ending the program from anywhere by unwinding to main.
#include "platform/progexit.h"

#include "platform/breakstate.h"

namespace pc {

namespace {
void (*exitaction)() = nullptr;
}

void setexitaction(void (*action)()) { exitaction = action; }

// A signal that comes while the exit unwinds, or while main releases the
// machine, must not start a handler outside the program's main line.
void progexit(int code) {
  breaksoff();
  if (exitaction) exitaction();
  throw programend{code};
}

}  // namespace pc
