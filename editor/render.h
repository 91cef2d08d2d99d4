// The whole screen drawn from the state into a grid of cells: a code
// point, a colour role and attributes per cell. The terminal layer only
// copies the grid out; the tests read it back.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "editor/state.h"

namespace ed {

enum class colour : uint8_t {
  normal, head, colhead, activehead, address, changed, differ, block, control,
  status, message, error, prompt, keynum, keylabel, help,
};

enum attr : uint8_t { bold = 1, reverse = 2, underline = 4 };

struct cell {
  char32_t ch = U' ';
  colour c = colour::normal;
  uint8_t a = 0;
  bool operator==(const cell&) const = default;
};

struct grid {
  int rows = 0, cols = 0;
  std::vector<cell> cells;
  cell& at(int r, int c) { return cells[static_cast<std::size_t>(r * cols + c)]; }
  const cell& at(int r, int c) const { return cells[static_cast<std::size_t>(r * cols + c)]; }
  std::string line(int r) const;   // the row's text as UTF-8, trailing blanks kept
};

// The table's geometry: the columns of byte i (0-15) of a row in each pane.
constexpr int hexcol(int i) { return 6 + 3 * i + (i >= 8 ? 1 : 0); }
constexpr int textcol(int i) { return 56 + i; }
constexpr int minrows = 24, mincols = 80;
constexpr int firsttablerow = 2;

void render(const editor& e, grid& g);

// The table as text, one line per 16 bytes, as --print writes it.
std::string printtable(const editor& e);

}  // namespace ed
