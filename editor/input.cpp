// The keys of the editor. Commands are F-keys and control keys, so that
// every printable character is free for typing in either pane.
#include "editor/input.h"

#include <algorithm>

#include "editor/actions.h"
#include "editor/imagefile.h"
#include "editor/texts.h"

namespace ed {

namespace {

// Accepts 20h to 10FFFFh except 7Fh. Control keys lie below 20h and the named keys start at
// 110000h, so a key without a case of its own, such as kdelete in the table, is dropped and not
// typed as a character.
bool printable(key k) { return k >= 0x20 && k != 0x7F && k < 0x110000; }

void openprompt(editor& e, ed::ask what, std::string preset = "") {
  e.m = mode::prompt;
  e.prompt = what;
  e.input = std::move(preset);
  // The choice starts at the last row and moves down to each row that holds both the image and the
  // chosen chip and is no larger than the present choice, so among equal sizes the lowest index
  // wins. With sizes 2048, 8192, 8192, 65536 and an image of 5000 bytes it goes 3, 2, 1.
  if (what == ask::pad) {
    int n = 0;
    const devicerow* rows = chiprows(n);
    e.choice = n - 1;
    for (int i = n - 1; i >= 0; --i)
      if (rows[i].size >= std::max(e.buf.size(), e.chipsize) &&
          rows[i].size <= rows[e.choice].size)
        e.choice = i;
  }
}

void question(editor& e, then after) {
  e.m = mode::question;
  e.after = after;
}

void proceed(editor& e, then after) {
  e.m = mode::table;
  if (after == then::quit) e.quit = true;
  else openprompt(e, ask::open);
}

void answer(editor& e, key k) {
  switch (k) {
    case 'a': case 'A':
      e.m = mode::table;
      // The pending quit or open goes on only when save reports success; otherwise the user is
      // back in the table and the pending step is dropped.
      if (save(e)) proceed(e, e.after);
      return;
    case 'n': case 'N':
      proceed(e, e.after);
      return;
    case 's': case 'S': case kesc:
      e.m = mode::table;
      setmsg(e, "");
      return;
    default:
      return;
  }
}

void runprompt(editor& e) {
  // The line is copied and the prompt closed before the action runs: openfile may change the whole
  // state, e.input included, and a message set by the action must come after the clearing.
  const std::string in = e.input;
  e.m = mode::table;
  setmsg(e, "");
  switch (e.prompt) {
    case ask::gotoaddr: gotoaddr(e, in); break;
    case ask::search: searchtext(e, in, true); break;
    case ask::searchback: searchtext(e, in, false); break;
    case ask::fill: fill(e, in); break;
    case ask::compare: opencompare(e, in); break;
    case ask::open: openfile(e, in); break;
    case ask::pad: {
      int n = 0;
      padto(e, chiprows(n)[e.choice]);
      break;
    }
    case ask::none: break;
  }
  e.prompt = ask::none;
}

void promptkey(editor& e, key k) {
  if (k == kenter) return runprompt(e);
  if (k == kesc) {
    e.m = mode::table;
    e.prompt = ask::none;
    return;
  }
  // The pad prompt takes no text, only steps through the catalogue, wrapping at both ends. Adding
  // n before stepping back keeps the value from going negative: from row 0 of 5, (0 + 5 - 1) % 5
  // gives 4.
  if (e.prompt == ask::pad) {
    int n = 0;
    chiprows(n);
    if (k == kdown || k == ktab) e.choice = (e.choice + 1) % n;
    if (k == kup || k == kbacktab) e.choice = (e.choice + n - 1) % n;
    return;
  }
  if (k == kbackspace) {
    // Removes one whole character: first the UTF-8 continuation bytes (10xxxxxx), then the lead
    // byte. For "č", C4 8D, the loop takes 8D and the line after it takes C4.
    while (!e.input.empty() && (static_cast<unsigned char>(e.input.back()) & 0xC0) == 0x80)
      e.input.pop_back();
    if (!e.input.empty()) e.input.pop_back();
    return;
  }
  if (printable(k)) utf8(e.input, k);
}

void again(editor& e, bool forward) {
  if (e.lastsearch.empty()) return openprompt(e, forward ? ask::search : ask::searchback);
  searchtext(e, e.lastsearch, forward);
}

void tablekey(editor& e, key k) {
  // Cleared before the key acts, so a message stays up until the next key in the table and the
  // action can still set its own.
  setmsg(e, "");
  switch (k) {
    case kf1: e.m = mode::help; return;
    case kf2: case ctrl('S'): save(e); return;
    case kf3:
      if (e.buf.modified()) return question(e, then::open);
      return openprompt(e, ask::open);
    case kf4: return openprompt(e, ask::compare, e.othername);
    case kf5: case ctrl('G'): return openprompt(e, ask::gotoaddr);
    case kf6: return markblock(e);
    case kf7: return openprompt(e, ask::search, e.lastsearch);
    case kshiftf7: return openprompt(e, ask::searchback, e.lastsearch);
    case kf8: return openprompt(e, ask::fill, "FF");
    case kf9: e.cp = nextcp(e.cp); return;
    case kf10: case ctrl('C'):
      if (e.buf.modified()) return question(e, then::quit);
      e.quit = true;
      return;
    case ktab: case kbacktab:
      e.active = e.active == pane::hex ? pane::text : pane::hex;
      e.lownibble = false;
      return;
    case kesc:
      e.lownibble = false;
      if (e.blockstart >= 0) {
        e.blockstart = e.blockend = -1;
        setmsg(e, text(tx::blockoff));
      }
      return;
    case kup: case kdown: case kleft: case kright: case kpgup: case kpgdn:
    case khome: case kend: case kctrlhome: case kctrlend:
      return move(e, k);
    case kbackspace: return move(e, kleft);
    case ctrl('Z'): return undo(e);
    case ctrl('Y'): return redo(e);
    case ctrl('E'): return endofdata(e);
    case ctrl('N'): return nextrun(e, true);
    case ctrl('P'): return nextrun(e, false);
    case ctrl('D'): return nextdiff(e, true);
    case ctrl('U'): return nextdiff(e, false);
    case ctrl('F'): return again(e, true);
    case ctrl('R'): return again(e, false);
    case ctrl('K'): setchecksum(e); return;
    case ctrl('W'): return erase(e);
    case ctrl('O'): return openprompt(e, ask::pad);
    case ctrl('T'): return trim(e);
    default: break;
  }
  if (!printable(k)) return;
  if (e.active == pane::hex) typehex(e, k);
  else typechar(e, k);
}

}  // namespace

void handlekey(editor& e, key k) {
  // Handled before the mode switch, since in help mode any key closes the screen and a mere change
  // of window size must not.
  if (k == kresize) return showcursor(e);
  switch (e.m) {
    case mode::help: e.m = mode::table; return;
    case mode::question: return answer(e, k);
    case mode::prompt: return promptkey(e, k);
    case mode::table: return tablekey(e, k);
  }
}

void resize(editor& e, int rows, int cols) {
  // The size is stored first because showcursor works out the visible rows from e.rows.
  e.rows = rows;
  e.cols = cols;
  showcursor(e);
}

}  // namespace ed
