// The recording I/O space: every access appended in order; reads answered
// by the test's function (FFh without one). The log's room is reserved up
// front so that recording does not allocate on a port access.
#include "platform/iorecord.h"

#include "platform/hostpc.h"
#include "platform/iorecordspace.h"

namespace pc {

namespace {

constexpr size_t reserved = 1 << 16;

std::vector<ioaccess> recorded;
uint8_t (*answer)(uint16_t) = nullptr;

}  // namespace

void iorecordstart(uint8_t (*reader)(uint16_t port)) {
  answer = reader;
  recorded.clear();
  recorded.reserve(reserved);
  host.route = ioroute::record;
}

void iorecordstop() {
  if (host.route == ioroute::record) host.route = host.simulator ? ioroute::sim : ioroute::host;
  answer = nullptr;
}

std::vector<ioaccess>& iorecorded() { return recorded; }

uint8_t recordin(uint16_t port) {
  const uint8_t v = answer ? answer(port) : 0xFF;
  recorded.push_back({port, v, false});
  return v;
}

void recordout(uint16_t port, uint8_t value) { recorded.push_back({port, value, true}); }

}  // namespace pc
