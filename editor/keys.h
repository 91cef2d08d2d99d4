// Keys as the core sees them: a character typed (its code point) or one
// of the named keys above the Unicode range. The terminal layer maps its
// key codes to these.
#pragma once
#include <cstdint>

namespace ed {

using key = char32_t;

constexpr key ctrl(char c) { return static_cast<key>(c & 0x1F); }

enum : key {
  kup = 0x110000, kdown, kleft, kright, kpgup, kpgdn, khome, kend, kctrlhome, kctrlend,
  kenter, kesc, kbackspace, kdelete, ktab, kbacktab, kresize, kshiftf7,
  kf1, kf2, kf3, kf4, kf5, kf6, kf7, kf8, kf9, kf10,
};

constexpr key fkey(int n) { return kf1 + static_cast<key>(n - 1); }

}  // namespace ed
