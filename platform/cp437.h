// Code page 437, the PC's text-mode character set, and its UTF-8 forms.
#pragma once
#include <cstddef>
#include <string>

namespace pc {

// Appends the n bytes at s to out: bytes from 80h up as their UTF-8
// characters, control codes and ASCII as they are.
void cp437append(std::string& out, const char* s, std::size_t n);

}  // namespace pc
