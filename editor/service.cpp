// The editor has no DOS break handler: the service call that every file
// call of platform/files makes has nothing to run here. Linking this
// instead of platform/breaks keeps the console, the ports and the
// simulator out of the editor.
#include <string>

#include "platform/files.h"

namespace pc {

void servicecheck() {}

// The editor's save says itself that the file was not written.
void fileproblem(const char*, const std::string&) {}

}  // namespace pc
