// The BIOS data area of the machine in use. On the real PC the LPT table
// is the one opened at start-up, each port claimed at the first read of
// its word, and the tick count follows the emulated timer channel 0; cli
// holds one reading of it until sti.
#include "platform/bios.h"

#include "platform/hostpc.h"
#include "platform/lpttable.h"

namespace pc {

namespace {

constexpr uint16_t lptfirst = 0x08;
constexpr uint16_t lptlast = 0x0E;
constexpr uint16_t tickslow = 0x6C;
constexpr uint16_t tickshigh = 0x6E;

uint32_t ticksnow() {
  return host.holding ? host.heldticks : hosttimer().ticks(hosttimerns());
}

}  // namespace

uint16_t biosword(uint16_t offset) {
  if (host.simulator) return sim::biosword(offset);
  if (offset >= lptfirst && offset <= lptlast && !(offset & 1))
    return lptword((offset - lptfirst) / 2);
  if (offset == tickslow) return static_cast<uint16_t>(ticksnow());
  if (offset == tickshigh) return static_cast<uint16_t>(ticksnow() >> 16);
  return 0;
}

void portchosen(uint16_t base) {
  if (!host.simulator) keeplpt(base);
}

void disable() {
  if (host.simulator) {
    sim::holdticks(true);
    return;
  }
  if (!host.holding) host.heldticks = hosttimer().ticks(hosttimerns());
  host.holding = true;
}

void enable() {
  if (host.simulator) {
    sim::holdticks(false);
    return;
  }
  host.holding = false;
}

}  // namespace pc
