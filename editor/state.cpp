// The view's geometry: how many table rows the screen holds, and the
// scroll that keeps the cursor on screen.
#include "editor/state.h"

#include <algorithm>

namespace ed {

// Head line and column heads above; message, status and key bar below.
int tablerows(const editor& e) { return std::max(1, e.rows - 5); }

void showcursor(editor& e) {
  const uint32_t row = e.cursor / 16;
  const auto rows = static_cast<uint32_t>(tablerows(e));
  if (row < e.top) e.top = row;
  else if (row >= e.top + rows) e.top = row - rows + 1;
}

}  // namespace ed
