// The three display code pages of the character column: Kamenický
// (KEYBCS2), Latin 2 (IBM 852) and PC ROM (IBM 437 with the ROM font's
// glyphs for the control codes). Bytes to Unicode and back, and UTF-8.
#pragma once
#include <cstdint>
#include <string>

namespace ed {

enum class codepage : uint8_t { kamenicky, latin2, rom };
constexpr int codepages = 3;

// The code point a byte shows as. In Kamenický and Latin 2 the control
// codes (00h-1Fh, 7Fh) have no glyph: 0 (the caller shows a placeholder);
// the PC ROM page shows its font's glyph, and 00h blank (a space).
char32_t glyph(codepage cp, uint8_t b);

// The byte a typed character is stored as, or -1 when the page has none.
int encode(codepage cp, char32_t c);

// The upper half, 80h-FFh, as the table in the code holds it.
const char32_t* upperhalf(codepage cp);

const char* cpname(codepage cp);     // as shown: "Kamenický", "Latin 2", "PC ROM"
const char* cpoption(codepage cp);   // as --codepage takes it: kamenicky, latin2, rom
bool cpfromoption(const char* s, codepage& cp);
codepage nextcp(codepage cp);        // F9's cycle

void utf8(std::string& out, char32_t c);
// Decodes one character of s at i and moves i past it; a bad sequence
// gives U+FFFD and moves one byte on.
char32_t utf8next(const std::string& s, std::size_t& i);

}  // namespace ed
