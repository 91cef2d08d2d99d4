// Between the program's end and the Ctrl-Break machinery: once the program
// is on its way out no break or terminate handler may start any more.
#pragma once

namespace pc {

// From now on service calls run no handler, until handlers are set anew.
void breaksoff();

}  // namespace pc
