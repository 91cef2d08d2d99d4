// An editor on an image in memory, drawn into a grid the way the terminal
// shows it, with keys typed as a person types them.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/input.h"
#include "editor/render.h"
#include "editor/state.h"

namespace edtest {

inline void image(ed::editor& e, std::vector<uint8_t> bytes, int rows = 24, int cols = 80) {
  e = ed::editor{};
  e.name = "ROM.BIN";
  e.buf.load(std::move(bytes));
  ed::resize(e, rows, cols);
}

inline void keys(ed::editor& e, std::initializer_list<ed::key> ks) {
  for (ed::key k : ks) ed::handlekey(e, k);
}

// Typed text, one key per character (UTF-8 in).
void type(ed::editor& e, const std::string& s);

inline ed::grid drawn(const ed::editor& e) {
  ed::grid g;
  ed::render(e, g);
  return g;
}

// The grid's rows as text, for a failure message.
std::string screen(const ed::grid& g);

// The row of the table that shows address a, on a grid of e's view.
int rowof(const ed::editor& e, uint32_t a);

}  // namespace edtest
