// Helpers for the editor tests.
#include "edfixture.h"

#include "editor/codepage.h"

namespace edtest {

void type(ed::editor& e, const std::string& s) {
  // utf8next moves i past the character it reads, so the loop has no step of its own.
  for (std::size_t i = 0; i < s.size();) ed::handlekey(e, ed::utf8next(s, i));
}

std::string screen(const ed::grid& g) {
  std::string s;
  for (int r = 0; r < g.rows; ++r) s += g.line(r) + "\n";
  return s;
}

// e.top counts rows of 16 bytes: with top 1, address 35h is in row 3, two below firsttablerow.
int rowof(const ed::editor& e, uint32_t a) {
  return ed::firsttablerow + static_cast<int>(a / 16 - e.top);
}

}  // namespace edtest
