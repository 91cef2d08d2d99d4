// The editor on the terminal through ncursesw: keys in, the grid out.
#pragma once
#include "editor/state.h"

namespace ed {

// The locale's character set as UTF-8: C.UTF-8 for LC_CTYPE when the
// locale's is another (ncursesw would blank every non-ASCII character).
void utf8locale();

// Runs the editor until it quits. Returns the exit code; a termination
// signal restores the terminal and ends the process by that signal,
// without writing anything.
int runtui(editor& e);

}  // namespace ed
