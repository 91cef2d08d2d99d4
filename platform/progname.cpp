// The program's name for its lines on standard error; until the entry
// sets it, the name the process was started under.
#include "platform/progname.h"

#include <errno.h>

namespace pc {

namespace {
const char* name = nullptr;
}  // namespace

void setprogname(const char* n) { name = n; }

const char* progname() { return name ? name : program_invocation_short_name; }

}  // namespace pc
