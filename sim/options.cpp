// The simulator's option values: fault lists, port kinds, part names.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "sim/adapters.h"
#include "sim/machine.h"
#include "sim/parts.h"

namespace sim {

namespace {

// Empty items are kept, so "a,,b" gives three and the callers can refuse the blank one. An empty
// string gives no items.
std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> items;
  std::string item;
  std::istringstream in(s);
  while (std::getline(in, item, sep)) items.push_back(item);
  // getline yields nothing after a final separator, so without this "main," would pass as "main".
  if (!s.empty() && s.back() == sep) items.push_back("");
  return items;
}

// An empty string is refused, since strtoul would quietly turn it into 0.
bool alldigits(const char* p, bool hex) {
  if (*p == 0) return false;
  for (; *p; ++p)
    if (!(hex ? std::isxdigit(static_cast<unsigned char>(*p)) : std::isdigit(static_cast<unsigned char>(*p))))
      return false;
  return true;
}

// Decimal, or hexadecimal with 0x; digits only (no sign, no blank).
bool number(const std::string& s, unsigned long max, unsigned long& v) {
  // A bare "0x" is too short to count as hexadecimal and then fails as decimal on the x.
  const bool hex = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
  const char* p = s.c_str() + (hex ? 2 : 0);
  // The digits are checked first because strtoul itself takes signs and leading blanks. Eight
  // digits, leading zeros included, give at most FFFFFFFFh, so the conversion cannot overflow.
  if (!alldigits(p, hex) || std::strlen(p) > 8) return false;
  v = std::strtoul(p, nullptr, hex ? 16 : 10);
  return v <= max;
}

// Hex digits, as the programs show addresses and bytes: 0x before them
// or h after them allowed, at most width digits.
bool hexnumber(const std::string& s, std::size_t width, unsigned long& v) {
  std::string digits = s;
  // Only one of the two marks is removed: "0x1F" and "1Fh" both give 1Fh, but "0x1Fh" keeps its h
  // and is refused.
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
    digits = digits.substr(2);
  else if (digits.size() > 1 && (digits.back() == 'h' || digits.back() == 'H'))
    digits.pop_back();
  // Leading zeros count towards the width, so with a width of 2 "0FFh" is refused although its
  // value fits.
  if (digits.size() > width || !alldigits(digits.c_str(), true)) return false;
  v = std::strtoul(digits.c_str(), nullptr, 16);
  return true;
}

bool hexbyte(const std::string& s, uint8_t& b) {
  unsigned long v;
  if (!hexnumber(s, 2, v)) return false;
  b = static_cast<uint8_t>(v);
  return true;
}

}  // namespace

// Faults are stored in f as they are read, so after a false return f may hold the items before the
// bad one. A repeated stuck adds an entry; for other keys with a value the last one wins.
bool parsefaults(const std::string& list, faults& f, std::string& err) {
  for (const std::string& item : split(list, ',')) {
    const size_t eq = item.find('=');
    const std::string key = item.substr(0, eq);
    const std::string val = eq == std::string::npos ? "" : item.substr(eq + 1);
    // The plain switches must come without '=', so "noboard=1" ends up as an unknown fault.
    if (eq == std::string::npos && key == "noboard") {
      f.noboard = true;
    } else if (eq == std::string::npos && key == "nopower") {
      f.nopower = true;
    } else if (eq == std::string::npos && key == "neverready") {
      f.neverready = true;
    } else if (key == "stuck") {
      const auto parts = split(val, ':');
      unsigned long a, m;
      if (parts.size() != 2 || !hexnumber(parts[0], 4, a) || !hexnumber(parts[1], 2, m)) {
        err = "bad fault '" + item + "': stuck=ADDR:MASK in hex";
        return false;
      }
      // "stuck=1F0:81" stores address 01F0h with mask 81h. The chip's size plays no part here;
      // stuckbits applies it later.
      f.stuck.emplace_back(static_cast<uint16_t>(a), static_cast<uint8_t>(m));
    } else if (key == "weak") {
      unsigned long n;
      // number has no lower limit and lets 0 through, hence the extra test.
      if (!number(val, 10000, n) || n < 1) {
        err = "bad fault '" + item + "': weak=N, N from 1";
        return false;
      }
      f.weak = static_cast<int>(n);
    } else if (eq == std::string::npos && key == "noextvpp") {
      f.noextvpp = true;
    } else if (key == "extvpp") {
      char* end = nullptr;
      const double v = std::strtod(val.c_str(), &end);
      // strtod also accepts signs, blanks, exponents and "inf", so the text is limited to digits
      // and dots, starting with a digit. "12.5.1" still passes this test, but strtod stops at the
      // second dot and the end check refuses it.
      const bool plain = !val.empty() && std::isdigit(static_cast<unsigned char>(val[0])) &&
                         val.find_first_not_of("0123456789.") == std::string::npos;
      // Zero is refused because in the faults an extvpp of 0 means the part's own voltage.
      if (!plain || *end != 0 || !(v > 0 && v <= 30)) {
        err = "bad fault '" + item + "': extvpp=V, V volts above 0 up to 30";
        return false;
      }
      f.extvpp = v;
    } else if (key == "sig") {
      const auto parts = split(val, ':');
      // Bytes before a bad one are already stored in f.sig, but othersig is set only once all
      // three are good.
      if (parts.size() != 3 || !hexbyte(parts[0], f.sig[0]) || !hexbyte(parts[1], f.sig[1]) ||
          !hexbyte(parts[2], f.sig[2])) {
        err = "bad fault '" + item + "': sig=B0:B1:B2 in hex";
        return false;
      }
      f.othersig = true;
    } else {
      err = "unknown fault '" + item +
            "' (noboard, nopower, neverready, stuck=ADDR:MASK, weak=N, sig=B0:B1:B2, noextvpp,"
            " extvpp=V)";
      return false;
    }
  }
  return true;
}

bool parseports(const std::string& list, std::array<portkind, 4>& p, std::string& err) {
  const auto items = split(list, ',');
  if (items.empty() || items.size() > 4) {
    err = "bad port list '" + list + "': 1 to 4 of board, main, small, empty, none";
    return false;
  }
  // Ports beyond the end of the list stay none. The kinds are gathered aside so that p is
  // unchanged when an item is bad.
  std::array<portkind, 4> kinds{portkind::none, portkind::none, portkind::none, portkind::none};
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i] == "board") kinds[i] = portkind::board;
    else if (items[i] == "main") kinds[i] = portkind::main;
    else if (items[i] == "small") kinds[i] = portkind::small;
    else if (items[i] == "empty") kinds[i] = portkind::empty;
    else if (items[i] == "none") kinds[i] = portkind::none;
    else {
      err = "bad port kind '" + items[i] + "' (board, main, small, empty, none)";
      return false;
    }
  }
  p = kinds;
  return true;
}

std::vector<uint8_t> stuckbits(const faults& f, uint32_t size) {
  std::vector<uint8_t> bits;
  if (f.stuck.empty()) return bits;
  bits.assign(size, 0);
  // Masks for one address add up: 10:01 and 10:80 give 81h at 10h. Addresses past the chip's end
  // are skipped.
  for (const auto& [a, mask] : f.stuck)
    if (a < size) bits[a] |= mask;
  return bits;
}

bool knownchip(const std::string& name) {
  return name == "none" || findpart(name) != nullptr || findeprom(name) != nullptr;
}

}  // namespace sim
