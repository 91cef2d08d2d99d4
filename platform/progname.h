// The program's name as its lines on standard error begin with it: set
// once by the program's entry, read by every room that writes there.
#pragma once

namespace pc {

void setprogname(const char* name);
const char* progname();

}  // namespace pc
