// The editing actions on the state. Addresses never move: typing
// overwrites, a fill writes in place, only a pad or a trim changes the
// length, at the end.
#include "editor/actions.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "editor/texts.h"

namespace ed {

namespace {

// Gives -1 for anything that is no hex digit. It takes a whole code point, so a typed character
// outside ASCII is refused instead of being cut down to a byte that might look like a digit.
int hexdigit(char32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}

// Strips spaces only, not tabs. A string of nothing but spaces comes back empty, which the callers
// use as their test for no input.
std::string trimmed(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// A hexadecimal number: digits, optionally 0x before or h after.
bool parsehex(std::string s, uint32_t limit, uint32_t& out) {
  // Takes out by value, and writes it only on success, so a caller's default survives a refusal.
  s = trimmed(s);
  // One form of marking or the other, not both: 0x1F and 1Fh give 1Fh, but in 0x1Fh the h stays
  // behind and is refused as a digit.
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s.erase(0, 2);
  else if (!s.empty() && (s.back() == 'h' || s.back() == 'H')) s.pop_back();
  // Eight digits are at most FFFFFFFFh, so the 64-bit sum cannot overflow before it is held
  // against the limit.
  if (s.empty() || s.size() > 8) return false;
  uint64_t v = 0;
  for (char c : s) {
    int d = hexdigit(static_cast<unsigned char>(c));
    if (d < 0) return false;
    v = v * 16 + static_cast<uint64_t>(d);
  }
  if (v > limit) return false;
  out = static_cast<uint32_t>(v);
  return true;
}

// The gate before a change in place. It sets the error message itself, so callers just return;
// past it the image has at least one byte, and size() - 1 cannot wrap around.
bool editable(editor& e) {
  if (e.readonly) {
    setmsg(e, text(tx::rofile), true);
    return false;
  }
  if (e.buf.size() == 0) {
    setmsg(e, text(tx::emptyimage), true);
    return false;
  }
  return true;
}

// The length test comes first and keeps the compare inside the buffer: a pattern that would run
// past the end does not match, nor does it continue at address 0.
bool matches(const std::vector<uint8_t>& b, std::size_t at, const std::vector<uint8_t>& pat) {
  return at + pat.size() <= b.size() && std::memcmp(&b[at], pat.data(), pat.size()) == 0;
}

// Past its end the other file reads as FFh, the value of padding, so two images that differ only
// in trailing FFh count as equal.
uint8_t otherat(const editor& e, uint32_t a) { return a < e.other.size() ? e.other[a] : 0xFF; }

}  // namespace

// Replaces the previous message and its error flag together; a success passes an empty text to
// clear an old error.
void setmsg(editor& e, std::string msg, bool error) {
  e.message = std::move(msg);
  e.error = error;
}

// Takes a signed address so that callers can pass c - 1 at address 0 and have it clamped. An empty
// image puts the cursor at 0. Dropping lownibble makes the next hex digit start with the high half
// of the new byte.
void moveto(editor& e, int64_t a) {
  const int64_t last = e.buf.size() == 0 ? 0 : e.buf.size() - 1;
  e.cursor = static_cast<uint32_t>(std::clamp<int64_t>(a, 0, last));
  e.lownibble = false;
  showcursor(e);
}

// Up and down keep the column and do nothing when the target lies outside the image; left, right
// and End rely on the clamp in moveto.
void move(editor& e, key k) {
  const int64_t c = e.cursor;
  const int64_t page = int64_t{16} * tablerows(e);
  const int64_t last = e.buf.size() == 0 ? 0 : e.buf.size() - 1;
  switch (k) {
    case kleft: moveto(e, c - 1); break;
    case kright: moveto(e, c + 1); break;
    case kup: if (c >= 16) moveto(e, c - 16); break;
    case kdown: if (c + 16 <= last) moveto(e, c + 16); break;
    // With less than a page above, the cursor goes to the first row in its own column: from 25h to
    // 05h.
    case kpgup: moveto(e, c >= page ? c - page : c % 16); break;
    case kpgdn: moveto(e, c + page <= last ? c + page : last); break;
    case khome: moveto(e, c - c % 16); break;
    // The last row may be short: in an image of 14h bytes End from 11h aims at 1Fh and is clamped
    // to 13h.
    case kend: moveto(e, c - c % 16 + 15); break;
    case kctrlhome: moveto(e, 0); break;
    case kctrlend: moveto(e, last); break;
    default: break;
  }
}

// The first digit replaces the high half and leaves the cursor; the second replaces the low half
// and moves on. Over 00h, typing 4 and 1 gives 40h, then 41h.
bool typehex(editor& e, char32_t c) {
  const int d = hexdigit(c);
  if (d < 0) {
    setmsg(e, text(tx::nothex), true);
    return false;
  }
  if (!editable(e)) return false;
  const uint8_t old = e.buf.at(e.cursor);
  if (!e.lownibble) {
    e.buf.set(e.cursor, static_cast<uint8_t>(d << 4 | (old & 0x0F)));
    e.lownibble = true;
  } else {
    // The amend flag folds this write into the step of the first digit, so one undo takes back the
    // whole byte.
    e.buf.set(e.cursor, static_cast<uint8_t>((old & 0xF0) | d), true);
    e.lownibble = false;
    // On the last byte the cursor stays, and the next digit begins with its high half again.
    if (e.cursor + 1 < e.buf.size()) moveto(e, e.cursor + 1);
  }
  return true;
}

bool typechar(editor& e, char32_t c) {
  const int b = encode(e.cp, c);
  if (b < 0) {
    setmsg(e, textf(tx::badchar, cpname(e.cp)), true);
    return false;
  }
  if (!editable(e)) return false;
  e.buf.set(e.cursor, static_cast<uint8_t>(b));
  if (e.cursor + 1 < e.buf.size()) moveto(e, e.cursor + 1);
  return true;
}

// Spaces end a byte, so a lone digit becomes a byte of its own: "2 0 30" gives 02 00 30, and "123"
// gives 12 03. On false, out may hold the bytes parsed so far.
bool parsepattern(const editor& e, const std::string& in, std::vector<uint8_t>& out,
                  std::string& msg) {
  out.clear();
  const std::string s = trimmed(in);
  if (!s.empty() && s[0] == '"') {
    // The closing quote is optional. A single quote mark alone leaves nothing to encode and ends
    // as an empty pattern.
    std::size_t end = s.size() > 1 && s.back() == '"' ? s.size() - 1 : s.size();
    for (std::size_t i = 1; i < end;) {
      const int b = encode(e.cp, utf8next(s, i));
      if (b < 0) {
        msg = textf(tx::searchbad, cpname(e.cp));
        return false;
      }
      out.push_back(static_cast<uint8_t>(b));
    }
  } else {
    int high = -1;
    for (char ch : s) {
      if (ch == ' ') {
        if (high >= 0) out.push_back(static_cast<uint8_t>(high));
        high = -1;
        continue;
      }
      const int d = hexdigit(static_cast<unsigned char>(ch));
      if (d < 0) {
        msg = textf(tx::badvalue, s.c_str());
        return false;
      }
      if (high < 0) {
        high = d;
      } else {
        out.push_back(static_cast<uint8_t>(high << 4 | d));
        high = -1;
      }
    }
    if (high >= 0) out.push_back(static_cast<uint8_t>(high));
  }
  if (out.empty()) {
    msg = text(tx::searchempty);
    return false;
  }
  return true;
}

bool search(editor& e, const std::vector<uint8_t>& pat, bool forward) {
  const std::vector<uint8_t>& b = e.buf.bytes();
  const int64_t n = static_cast<int64_t>(b.size());
  const int64_t c = e.cursor;
  // Every start once, beginning next to the cursor and ending on it.
  for (int64_t k = 1; k <= n; ++k) {
    // C++ keeps the sign of a remainder, hence the second + n going backward: with n = 16, c = 1
    // and k = 3, -2 becomes 14.
    const int64_t at = forward ? (c + k) % n : ((c - k) % n + n) % n;
    if (!matches(b, static_cast<std::size_t>(at), pat)) continue;
    // The start under the cursor comes last, at k = n, so finding it again also counts as wrapped.
    const bool wrapped = forward ? at <= c : at >= c;
    moveto(e, at);
    if (wrapped)
      setmsg(e, text(forward ? tx::wrapfwd : tx::wrapback));
    else
      setmsg(e, "");
    return true;
  }
  setmsg(e, text(tx::notfound), true);
  return false;
}

bool searchtext(editor& e, const std::string& in, bool forward) {
  std::vector<uint8_t> pat;
  std::string msg;
  if (!parsepattern(e, in, pat, msg)) {
    setmsg(e, msg, true);
    return false;
  }
  // Kept once the text parses, even if the search then finds nothing.
  e.lastsearch = in;
  return search(e, pat, forward);
}

bool gotoaddr(editor& e, const std::string& in) {
  std::string s = trimmed(in);
  int sign = 0;
  // The typographic minus sign, which is three bytes in UTF-8; hence the erase of 3.
  if (s.rfind("\u2212", 0) == 0) {
    sign = -1;
    s.erase(0, 3);
  } else if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    sign = s[0] == '+' ? 1 : -1;
    s.erase(0, 1);
  }
  uint32_t v = 0;
  if (!parsehex(s, 0xFFFFFFu, v)) {
    setmsg(e, textf(tx::badaddr, trimmed(in).c_str()), true);
    return false;
  }
  // With the cursor at 20h, "+10" goes to 30h and "-10" to 10h. A target outside the image is
  // refused here, not clamped as moveto would do.
  const int64_t a = sign == 0 ? int64_t{v} : int64_t{e.cursor} + sign * int64_t{v};
  if (a < 0 || a >= e.buf.size()) {
    setmsg(e, textf(tx::outside, trimmed(in).c_str()), true);
    return false;
  }
  moveto(e, a);
  setmsg(e, "");
  return true;
}

// The two marks step through three states: -1 in both is no block, a start alone is an open block,
// both set is a fixed one.
void markblock(editor& e) {
  if (e.blockstart < 0) {
    e.blockstart = e.cursor;
    e.blockend = -1;
    setmsg(e, textf(tx::blockstart, e.cursor));
  } else if (e.blockend < 0) {
    e.blockend = e.cursor;
    uint32_t from = 0, to = 0;
    blockrange(e, from, to);
    setmsg(e, textf(tx::blockset, from, to));
  } else {
    e.blockstart = e.blockend = -1;
    setmsg(e, text(tx::blockoff));
  }
}

// An open block ends at the cursor and so follows it. The marks may lie in either order, and both
// are clamped because a trim can shorten the image beneath them. Without a block, from and to stay
// as the caller set them.
bool blockrange(const editor& e, uint32_t& from, uint32_t& to) {
  if (e.blockstart < 0) return false;
  const int64_t end = e.blockend < 0 ? e.cursor : e.blockend;
  const int64_t last = e.buf.size() == 0 ? 0 : e.buf.size() - 1;
  from = static_cast<uint32_t>(std::min<int64_t>(std::min(e.blockstart, end), last));
  to = static_cast<uint32_t>(std::min<int64_t>(std::max(e.blockstart, end), last));
  return true;
}

bool inblock(const editor& e, uint32_t a) {
  uint32_t from = 0, to = 0;
  return blockrange(e, from, to) && a >= from && a <= to;
}

// An empty value means FFh.
bool fill(editor& e, const std::string& value) {
  uint32_t v = 0xFF;
  if (!trimmed(value).empty() && !parsehex(value, 0xFF, v)) {
    setmsg(e, textf(tx::badvalue, trimmed(value).c_str()), true);
    return false;
  }
  if (!editable(e)) return false;
  // The whole image is the default range; blockrange overwrites it only when a block is marked.
  uint32_t from = 0, to = e.buf.size() - 1;
  blockrange(e, from, to);
  e.buf.fill(from, to, static_cast<uint8_t>(v));
  setmsg(e, textf(tx::filled, from, to, v));
  return true;
}

void erase(editor& e) {
  if (!editable(e)) return;
  e.buf.fill(0, e.buf.size() - 1, 0xFF);
  setmsg(e, text(tx::erased));
}

const devicerow* chiprows(int& count) { return catalogrows(count); }

const devicerow* chipbyname(const std::string& name) {
  int n = 0;
  const devicerow* rows = chiprows(n);
  for (int i = 0; i < n; ++i)
    if (strcasecmp(rows[i].part, name.c_str()) == 0) return &rows[i];
  return nullptr;
}

// Works on an empty image too, so it tests readonly itself instead of calling editable. An image
// already of the chip's size gets no undo step, but the chip is still recorded for setchecksum and
// for the header of a save.
bool padto(editor& e, const devicerow& row) {
  if (e.readonly) {
    setmsg(e, text(tx::rofile), true);
    return false;
  }
  if (e.buf.size() > row.size) {
    setmsg(e, textf(tx::padsmaller, row.part), true);
    return false;
  }
  e.buf.resize(row.size);
  e.chipsize = row.size;
  e.chipname = row.part;
  setmsg(e, textf(tx::padded, row.part));
  return true;
}

void trim(editor& e) {
  if (e.readonly) {
    setmsg(e, text(tx::rofile), true);
    return;
  }
  // With no data endofdata gives -1 and keep is 0, so an image of nothing but FFh is cut to empty.
  const auto keep = static_cast<uint32_t>(e.buf.endofdata() + 1);
  if (keep == e.buf.size()) {
    setmsg(e, text(tx::nothingtrim), true);
    return;
  }
  e.buf.resize(keep);
  // Brings a cursor from the cut tail back inside the image.
  moveto(e, e.cursor);
  setmsg(e, textf(tx::trimmed, keep));
}

// The programmers' rule: the last byte of the chip's memory becomes
// k = (256 - sum of the bytes before it) mod 256, when it is FFh. An
// image shorter than the chosen chip is padded with FFh in the same step.
bool setchecksum(editor& e) {
  if (e.readonly) {
    setmsg(e, text(tx::rofile), true);
    return false;
  }
  const uint32_t n = std::max(e.buf.size(), e.chipsize);
  if (n == 0) {
    setmsg(e, text(tx::emptyimage), true);
    return false;
  }
  const uint32_t last = n - 1;
  // The bytes a pad would add are counted as FFh before they exist, the last one included.
  uint32_t before = e.buf.sum() + 0xFFu * (n - e.buf.size());
  if (last < e.buf.size()) {
    if (e.buf.at(last) != 0xFF) {
      setmsg(e, text(tx::checkbad), true);
      return false;
    }
  }
  before -= 0xFF;  // the last byte, FFh, is not among the bytes before it
  // Bytes 02 03 on a chip of 4: before is 05h + FFh = 104h, k is 100h - 04h = FCh, and all four
  // add up to 200h. A remainder of 0 gives 256, which the cast turns into 00h.
  const auto k = static_cast<uint8_t>(256 - (before & 0xFF));
  if (last < e.buf.size())
    e.buf.set(last, k);
  else
    e.buf.padset(n, k);
  moveto(e, last);
  setmsg(e, textf(tx::checkset, last, k));
  return true;
}

bool differs(const editor& e, uint32_t a) {
  return e.comparing && (a < e.buf.size() ? e.buf.at(a) : 0xFF) != otherat(e, a);
}

int diffcount(const editor& e) {
  if (!e.comparing) return 0;
  const uint32_t n = std::max<uint32_t>(e.buf.size(), static_cast<uint32_t>(e.other.size()));
  int count = 0;
  for (uint32_t a = 0; a < n; ++a) count += differs(e, a);
  return count;
}

// Stops at either end without wrapping, and visits only addresses of the edited image, where the
// cursor can stand.
void nextdiff(editor& e, bool forward) {
  if (!e.comparing) {
    setmsg(e, text(tx::nocompare), true);
    return;
  }
  const int64_t n = e.buf.size();
  for (int64_t a = e.cursor + (forward ? 1 : -1); a >= 0 && a < n; a += forward ? 1 : -1)
    if (differs(e, static_cast<uint32_t>(a))) {
      moveto(e, a);
      setmsg(e, "");
      return;
    }
  setmsg(e, text(tx::nodiff), true);
}

void nextrun(editor& e, bool forward) {
  const std::vector<uint8_t>& b = e.buf.bytes();
  const int64_t n = static_cast<int64_t>(b.size());
  auto data = [&](int64_t a) { return a >= 0 && a < n && b[static_cast<std::size_t>(a)] != 0xFF; };
  int64_t a = e.cursor;
  if (forward) {
    while (data(a)) ++a;          // out of the run the cursor is in
    while (a < n && !data(a)) ++a;
  } else {
    if (data(a)) {
      while (data(a - 1)) --a;    // to the start of the run the cursor is in
      --a;
    }
    while (a >= 0 && !data(a)) --a;
    while (data(a - 1)) --a;      // that run's start
  }
  if (a < 0 || a >= n || !data(a)) {
    setmsg(e, text(tx::norun), true);
    return;
  }
  moveto(e, a);
  setmsg(e, "");
}

void endofdata(editor& e) {
  const int64_t end = e.buf.endofdata();
  if (end < 0) {
    setmsg(e, text(tx::norun), true);
    return;
  }
  moveto(e, end);
  setmsg(e, textf(tx::endofdata, static_cast<unsigned>(end)));
}

// The step's address may lie past the end once a pad is undone; moveto clamps it.
void undo(editor& e) {
  if (e.readonly) return setmsg(e, text(tx::rofile), true);
  const int64_t a = e.buf.undo();
  if (a < 0) return setmsg(e, text(tx::noundo), true);
  moveto(e, a);
  setmsg(e, text(tx::undone));
}

void redo(editor& e) {
  if (e.readonly) return setmsg(e, text(tx::rofile), true);
  const int64_t a = e.buf.redo();
  if (a < 0) return setmsg(e, text(tx::noredo), true);
  moveto(e, a);
  setmsg(e, text(tx::redone));
}

}  // namespace ed
