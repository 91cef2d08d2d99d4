// A recording I/O space for tests: every port access is logged in order;
// reads are answered by a function the test gives.
#pragma once
#include <cstdint>
#include <vector>

namespace pc {

struct ioaccess {
  uint16_t port;
  uint8_t value;
  bool write;
  bool operator==(const ioaccess&) const = default;
};

void iorecordstart(uint8_t (*reader)(uint16_t port));
void iorecordstop();
std::vector<ioaccess>& iorecorded();

}  // namespace pc
