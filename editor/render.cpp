// Drawing the screen: head line, column heads, the table in both panes,
// the message or prompt line, the status line and the F-key bar.
#include "editor/render.h"

#include <algorithm>
#include <cstdio>

#include "editor/actions.h"
#include "editor/texts.h"

namespace ed {

namespace {

// Writes s (UTF-8) from column c on, clipped to the row; the column after.
int put(grid& g, int r, int c, const std::string& s, colour col, uint8_t a = 0) {
  // Each code point takes one cell. Only the right edge is clipped, so r must be a valid row; when
  // c is already at the edge nothing is written and c comes back unchanged, which lets callers
  // chain calls without checking.
  for (std::size_t i = 0; i < s.size() && c < g.cols;) {
    cell& x = g.at(r, c++);
    x.ch = utf8next(s, i);
    x.c = col;
    x.a = a;
  }
  return c;
}

// Also clears the attributes. It has to come before put on the same row, as put touches only the
// cells it writes.
void fillrow(grid& g, int r, colour col) {
  for (int c = 0; c < g.cols; ++c) g.at(r, c) = cell{U' ', col, 0};
}

// Counts code points by skipping UTF-8 continuation bytes, in step with put's one cell for each:
// "Změněno" is 9 bytes but 7 columns.
int width(const std::string& s) {
  int n = 0;
  for (unsigned char ch : s) n += (ch & 0xC0) != 0x80;
  return n;
}

std::string hex2(unsigned v) {
  char b[4];
  std::snprintf(b, sizeof b, "%02X", v & 0xFF);
  return b;
}

const char* formatname(lf::format f) {
  switch (f) {
    case lf::format::raw: return "binární";
    case lf::format::ihex: return "Intel HEX";
    case lf::format::srec: return "S-záznamy";
  }
  return "";
}

// A byte as the character column shows it: its glyph, or a dimmed dot
// for a control code the page has no glyph for.
cell charcell(const editor& e, uint8_t b) {
  const char32_t g = glyph(e.cp, b);
  return g == 0 ? cell{U'.', colour::control, 0} : cell{g, colour::normal, 0};
}

void headline(const editor& e, grid& g) {
  fillrow(g, 0, colour::head);
  std::string s = " " + e.name + "  " + formatname(e.fmt) + "  " + std::to_string(e.buf.size()) + " B";
  if (e.chipsize)
    s += " / " + (e.chipname.empty() ? "" : e.chipname + " ") + std::to_string(e.chipsize) + " B";
  if (e.buf.modified()) s += std::string("  ") + text(tx::modified);
  if (e.readonly) s += std::string("  ") + text(tx::readonly);
  put(g, 0, 0, s, colour::head);
  // Written after the rest of the line, so that a long file name is overwritten at the right edge
  // and the code page stays readable. A label of 11 columns on an 80-column screen starts at
  // column 69.
  const std::string cp = std::string(cpname(e.cp)) + " ";
  put(g, 0, std::max(0, g.cols - width(cp)), cp, colour::head);
}

void columnheads(const editor& e, grid& g) {
  const colour hexc = e.active == pane::hex ? colour::activehead : colour::colhead;
  const colour txtc = e.active == pane::text ? colour::activehead : colour::colhead;
  put(g, 1, 0, text(tx::colhead), colour::colhead);
  for (int i = 0; i < 16; ++i) {
    put(g, 1, hexcol(i), hex2(static_cast<unsigned>(i)), hexc, e.active == pane::hex ? bold : 0);
    // The character columns are one cell wide, so only the low digit is kept: column 10 gives
    // "0A", shown as "A".
    put(g, 1, textcol(i), hex2(static_cast<unsigned>(i)).substr(1), txtc,
        e.active == pane::text ? bold : 0);
  }
}

void tablerow(const editor& e, grid& g, int r, uint32_t row) {
  const uint32_t base = row * 16;
  // Rows past the end stay as render blanked them. An empty image still gets its first row, with
  // the address and the frame but no bytes.
  if (base >= e.buf.size() && !(base == 0 && e.buf.size() == 0)) return;
  char addr[8];
  std::snprintf(addr, sizeof addr, "%04X:", base & 0xFFFF);
  put(g, r, 0, addr, colour::address);
  g.at(r, textcol(0) - 1).ch = U'│';
  g.at(r, textcol(15) + 1).ch = U'│';
  for (int i = 0; i < 16; ++i) {
    const uint32_t a = base + static_cast<uint32_t>(i);
    if (a >= e.buf.size()) break;
    const uint8_t b = e.buf.at(a);
    colour col = colour::normal;
    // A byte has one colour, so the order is the priority: a byte both in the block and changed
    // shows as block.
    if (inblock(e, a)) col = colour::block;
    else if (differs(e, a)) col = colour::differ;
    else if (e.buf.changed(a)) col = colour::changed;
    const std::string h = hex2(b);
    cell hi{static_cast<char32_t>(h[0]), col, 0}, lo{static_cast<char32_t>(h[1]), col, 0};
    cell ch = charcell(e, b);
    // A dimmed dot keeps its control colour only while the byte has no block, difference or change
    // to show.
    if (col != colour::normal) ch.c = col;
    // The active pane shows the cursor in reverse, the other one underlines the same byte. While
    // the second hex digit is awaited, only the low digit is reversed and the high one turns bold.
    if (a == e.cursor) {
      if (e.active == pane::hex) {
        lo.a = reverse;
        hi.a = e.lownibble ? bold : reverse;
        ch.a = underline;
      } else {
        hi.a = lo.a = underline;
        ch.a = reverse;
      }
    }
    g.at(r, hexcol(i)) = hi;
    g.at(r, hexcol(i) + 1) = lo;
    g.at(r, textcol(i)) = ch;
  }
}

void messageline(const editor& e, grid& g, int r) {
  // One line serves four uses, tried in this order: prompt, question, message, marked block. A
  // block's range therefore shows only when no message is waiting.
  fillrow(g, r, colour::message);
  if (e.m == mode::prompt) {
    std::string p;
    switch (e.prompt) {
      case ask::gotoaddr: p = text(tx::askgoto); break;
      case ask::search: p = text(tx::asksearch); break;
      case ask::searchback: p = text(tx::asksearchback); break;
      case ask::fill: p = text(tx::askfill); break;
      case ask::compare: p = text(tx::askcompare); break;
      case ask::open: p = text(tx::askopen); break;
      case ask::pad: {
        int n = 0;
        const devicerow& row = chiprows(n)[e.choice];
        p = std::string(text(tx::askpad)) + row.part + " " + std::to_string(row.size) + " B";
        put(g, r, 0, p, colour::prompt);
        return;
      }
      case ask::none: break;
    }
    const int c = put(g, r, 0, p, colour::prompt);
    const int end = put(g, r, c, e.input, colour::prompt);
    // A reversed blank stands for the input cursor; it is left out when the text already reaches
    // the right edge.
    if (end < g.cols) g.at(r, end) = cell{U' ', colour::prompt, reverse};
    return;
  }
  if (e.m == mode::question) {
    put(g, r, 0, text(e.after == then::quit ? tx::quitask : tx::openask), colour::prompt);
    return;
  }
  if (!e.message.empty()) {
    // A message longer than the line (a long file name) takes the last
    // table row too, broken at a space.
    const colour c = e.error ? colour::error : colour::message;
    std::string first = e.message, rest;
    if (width(first) > g.cols) {
      // Steps by whole code points and remembers the last space seen. The limit is inclusive so
      // that a space right after a full line counts: with 80 columns, a space at position 80
      // leaves 80 characters on the first line.
      std::size_t at = 0, cut = std::string::npos;
      for (int n = 0; at < first.size() && n <= g.cols; ++n) {
        if (first[at] == ' ') cut = at;
        utf8next(first, at);
      }
      if (cut == std::string::npos || cut == 0) cut = at;
      // The rest is taken before first is shortened, and the space at the break goes to neither
      // line.
      rest = first.substr(cut + (first[cut] == ' '));
      first.erase(cut);
      fillrow(g, r - 1, c);
      put(g, r - 1, 0, first, c);
      put(g, r, 0, rest, c);
    } else {
      put(g, r, 0, first, c);
    }
    return;
  }
  uint32_t from = 0, to = 0;
  if (blockrange(e, from, to)) put(g, r, 0, textf(tx::lblblock, from, to), colour::block);
}

void statusline(const editor& e, grid& g, int r) {
  fillrow(g, r, colour::status);
  std::string s = std::string(text(tx::lbladdr)) + " ";
  // With no bytes there is nothing at the cursor to read, so a dash replaces the address and the
  // value.
  if (e.buf.size() == 0) {
    s += "–";
  } else {
    char addr[12];
    std::snprintf(addr, sizeof addr, "%04Xh", e.cursor);
    const uint8_t b = e.buf.at(e.cursor);
    const cell c = charcell(e, b);
    s += std::string(addr) + "  " + hex2(b) + "h " + std::to_string(b) + " '";
    utf8(s, c.ch);
    s += "'";
  }
  const uint8_t sum = e.buf.sum();
  s += "  " + std::string(text(tx::lblsum)) + " " + hex2(sum) + "h";
  if (sum == 0) s += std::string(" ") + text(tx::sumok);
  s += "  " + std::string(text(tx::lblend)) + " ";
  const int64_t end = e.buf.endofdata();
  // A negative result means no data and has to be caught before the cast to unsigned, which would
  // turn it into a huge address.
  if (end < 0) {
    s += text(tx::nodata);
  } else {
    char b[8];
    std::snprintf(b, sizeof b, "%04Xh", static_cast<unsigned>(end));
    s += b;
  }
  if (e.comparing) s += "  " + textf(tx::lbldiffs, diffcount(e));
  put(g, r, 0, s, colour::status);
}

// DOS style: the number, then its label; the labels fill 80 columns
// exactly, and a wider screen spreads the rest between them.
void keybar(grid& g, int r) {
  fillrow(g, r, colour::keylabel);
  constexpr tx labels[] = {tx::keyhelp, tx::keysave,   tx::keyopen,  tx::keycompare,
                           tx::keygoto, tx::keyblock,  tx::keysearch, tx::keyfill,
                           tx::keycodepage, tx::keyquit};
  const int spare = std::max(0, g.cols - mincols);
  int c = 0;
  for (int i = 0; i < 10; ++i) {
    c = put(g, r, c, std::to_string(i + 1), colour::keynum);
    c = put(g, r, c, text(labels[i]), colour::keylabel);
    // Taking differences of running totals hands out exactly the spare columns despite the integer
    // division. With 85 columns, 5 are spare and the gaps after the ten labels are 0, 1, 0, 1, 0,
    // 1, 0, 1, 0, 1.
    c += spare * (i + 1) / 10 - spare * i / 10;
  }
}

void helpscreen(grid& g, int rows) {
  constexpr tx lines[] = {tx::helptitle, tx::help1,  tx::help2,  tx::help3,  tx::help4,
                          tx::help5,     tx::help6,  tx::help7,  tx::help8,  tx::help9,
                          tx::help10,    tx::help11, tx::help12, tx::help13, tx::help14,
                          tx::helpclose};
  // Starts on the row of the column heads, which are not drawn in help mode; that is why render
  // passes one row more than the table has.
  int r = firsttablerow - 1;
  for (tx t : lines) {
    if (r >= firsttablerow - 1 + rows) break;
    fillrow(g, r, colour::help);
    put(g, r++, 1, text(t), colour::help, t == tx::helptitle ? bold : 0);
  }
}

}  // namespace

std::string grid::line(int r) const {
  std::string s;
  for (int c = 0; c < cols; ++c) utf8(s, at(r, c).ch);
  return s;
}

void render(const editor& e, grid& g) {
  g.rows = e.rows;
  g.cols = e.cols;
  // Every cell is reset on each call, so the drawing functions may leave cells alone without old
  // contents showing through.
  g.cells.assign(static_cast<std::size_t>(std::max(0, g.rows * g.cols)), cell{});
  // tablerow writes its cells without clipping, out to column 72, so a smaller screen must stop
  // here with just the notice.
  if (g.rows < minrows || g.cols < mincols) {
    if (g.rows > 0) put(g, 0, 0, text(tx::toosmall), colour::error);
    return;
  }
  headline(e, g);
  const int rows = tablerows(e);
  if (e.m == mode::help) {
    helpscreen(g, rows + 1);
  } else {
    columnheads(e, g);
    for (int r = 0; r < rows; ++r) tablerow(e, g, firsttablerow + r, e.top + static_cast<uint32_t>(r));
  }
  // Must follow the table or help, because a long message also overwrites the row above its own.
  messageline(e, g, g.rows - 3);
  statusline(e, g, g.rows - 2);
  keybar(g, g.rows - 1);
}

// Only the characters of charcell are used, not its colours. An empty image gives an empty string.
std::string printtable(const editor& e) {
  std::string out;
  for (uint32_t base = 0; base < e.buf.size(); base += 16) {
    char addr[12];
    std::snprintf(addr, sizeof addr, "%04X:", base & 0xFFFF);
    std::string hex = addr, chars;
    for (uint32_t i = 0; i < 16; ++i) {
      if (i == 8) hex += ' ';
      if (base + i < e.buf.size()) {
        const uint8_t b = e.buf.at(base + i);
        hex += ' ';
        hex += hex2(b);
        utf8(chars, charcell(e, b).ch);
      } else {
        // A short last row is padded with three blanks for each absent byte and one in the
        // character column, which keeps its frame in line with the rows above.
        hex += "   ";
        chars += ' ';
      }
    }
    out += hex + "  │" + chars + "│\n";
  }
  return out;
}

}  // namespace ed
