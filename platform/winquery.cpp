// The Windows enhanced-mode check: Linux never runs the program under
// Windows, so AL comes back 0.
#include "platform/winquery.h"

namespace pc {

uint8_t int2f1600() { return 0; }

}  // namespace pc
