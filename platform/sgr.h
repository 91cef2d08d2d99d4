// ANSI SGR sequences for the PC's text attributes: the 16 foreground
// colours (8-15 the bright ones) and the blink bit, background left alone.
#pragma once
#include <string>

namespace pc {

// SGR foreground code of a DOS colour 0-15: the PC orders the colour bits
// blue-green-red, ANSI red-green-blue.
constexpr int sgrcolour(int colour) {
  constexpr int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return ((colour & 8) ? 90 : 30) + ansi[colour & 7];
}

// The whole sequence for an attribute; bit 7 blinks only in blink mode.
std::string sgrfor(int attr, bool blinkmode);

}  // namespace pc
