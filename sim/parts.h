// The chips the simulator can put in the socket: size, pin family,
// signature and programming level of each part.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace sim {

struct part {
  std::string_view name;
  uint32_t size;
  bool pins20;                   // 20-pin family (address counter inside)
  std::array<uint8_t, 3> sig;
  bool prog5v;                   // programs with EA/VPP at 5 V (the -5 parts)
  uint16_t addrmask;             // address lines the part decodes
};

const part* findpart(std::string_view name);  // null when unknown

}  // namespace sim
