// Ending the program from anywhere by unwinding to main.
#include "platform/progexit.h"

namespace pc {

void progexit(int code) { throw programend{code}; }

}  // namespace pc
