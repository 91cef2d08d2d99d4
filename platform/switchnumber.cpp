// atoi in 16 bits, for the switches of every edition's command line.
#include "platform/switchnumber.h"

#include <cctype>

namespace pc {

int16_t switchnumber(const char* s) {
  while (std::isspace(static_cast<unsigned char>(*s))) s++;
  bool negative = *s == '-';
  if (*s == '-' || *s == '+') s++;
  uint16_t v = 0;
  for (; std::isdigit(static_cast<unsigned char>(*s)); s++)
    v = static_cast<uint16_t>(v * 10 + (*s - '0'));
  if (negative) v = static_cast<uint16_t>(-v);
  return static_cast<int16_t>(v);
}

}  // namespace pc
