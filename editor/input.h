// Key handling: one key to one action on the state, by mode (the table,
// a prompt's line, the save question, the help screen).
#pragma once
#include "editor/keys.h"
#include "editor/state.h"

namespace ed {

void handlekey(editor& e, key k);

// The screen's new size: the view is laid out anew around the cursor.
void resize(editor& e, int rows, int cols);

}  // namespace ed
