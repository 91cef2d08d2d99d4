// The number after a command-line switch letter, as the DOS C library's
// atoi reads it.
#pragma once
#include <cstdint>

namespace pc {

// Leading blanks, a sign, digits up to the first non-digit, kept in the
// 16 bits of an int: larger numbers wrap, 32768 and up read as negative.
int16_t switchnumber(const char* s);

}  // namespace pc
