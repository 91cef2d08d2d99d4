// Channel 0 of the interval timer over a clock in ns: the counter value
// follows from the input clocks since the last load, the BIOS tick count
// from the full periods since then.
#include "sim/pit.h"

namespace sim {

namespace {
constexpr uint16_t ctlport = 0x43;
constexpr uint16_t ch0port = 0x40;
}  // namespace

void pit::reset(uint64_t t0, uint32_t ticks) {
  loadcount_ = counts(t0);
  baseticks_ = ticks % ticksperday;
  reload_ = 0;
  mode_ = 3;
  access_ = 3;
  writehigh_ = false;
  counting_ = true;
  newlow_ = 0;
  latched_ = false;
  latch_ = 0;
  readhigh_ = false;
  held_ = 0;
}

uint16_t pit::countnow(uint64_t t) const {
  if (!counting_) return held_;
  const uint64_t n = reload();
  const uint64_t elapsed = counts(t) - loadcount_;
  if (mode_ == 3) {
    // Square wave: the counter steps by 2 and runs down twice a period.
    // An odd count is taken as the even one below it.
    const uint64_t half = n / 2 ? n / 2 : 1;
    return static_cast<uint16_t>((n & ~uint64_t{1}) - 2 * (elapsed % half));
  }
  return static_cast<uint16_t>(n - elapsed % n);
}

uint32_t pit::ticks(uint64_t t) const {
  uint64_t all = baseticks_;
  if (counting_) all += (counts(t) - loadcount_) / reload();
  return static_cast<uint32_t>(all % ticksperday);
}

void pit::load(uint64_t t) {
  loadcount_ = counts(t);
  counting_ = true;
}

void pit::write(uint16_t port, uint8_t value, uint64_t t) {
  if (port == ctlport) {
    if ((value >> 6) != 0) return;           // another channel
    const uint8_t access = (value >> 4) & 3;
    if (access == 0) {                        // counter latch command
      if (!latched_) {
        latch_ = countnow(t);
        latched_ = true;
        readhigh_ = false;
      }
      return;
    }
    // A control word stops the count until the new count is loaded; the
    // ticks of the periods completed so far are kept.
    held_ = countnow(t);
    if (counting_) baseticks_ += (counts(t) - loadcount_) / reload();
    counting_ = false;
    access_ = access;
    mode_ = (value >> 1) & 7;
    if (mode_ > 5) mode_ -= 4;                // 6 and 7 are 2 and 3
    writehigh_ = false;
    readhigh_ = false;
    latched_ = false;
    return;
  }
  if (port != ch0port) return;
  if (counting_) baseticks_ += (counts(t) - loadcount_) / reload();
  switch (access_) {
    case 1:
      reload_ = value;
      break;
    case 2:
      reload_ = static_cast<uint16_t>(value << 8);
      break;
    default:
      if (!writehigh_) {
        newlow_ = value;
        writehigh_ = true;
        // Between the two bytes the counter waits for the high one.
        held_ = countnow(t);
        counting_ = false;
        return;
      }
      writehigh_ = false;
      reload_ = static_cast<uint16_t>(newlow_ | value << 8);
      break;
  }
  load(t);
}

uint8_t pit::read(uint16_t port, uint64_t t) {
  if (port != ch0port) return 0xFF;
  const uint16_t v = latched_ ? latch_ : countnow(t);
  switch (access_) {
    case 1:
      latched_ = false;
      return static_cast<uint8_t>(v);
    case 2:
      latched_ = false;
      return static_cast<uint8_t>(v >> 8);
    default:
      if (!readhigh_) {
        readhigh_ = true;
        return static_cast<uint8_t>(v);
      }
      readhigh_ = false;
      latched_ = false;
      return static_cast<uint8_t>(v >> 8);
  }
}

}  // namespace sim
