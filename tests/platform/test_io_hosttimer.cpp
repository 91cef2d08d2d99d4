// Timer channel 0 and the BIOS tick count of the real PC, emulated over
// the host's monotonic clock. Checked against clockns() readings taken
// around each access, so the result does not depend on how fast the
// machine runs.
#include <gtest/gtest.h>

#include "platform/bios.h"
#include "platform/ioport.h"
#include "platform/machine.h"
#include "platform/timebase.h"
#include "sim/pit.h"

namespace {

constexpr uint64_t countsin(uint64_t ns) { return ns * sim::pit::hz / 1000000000ull; }

uint32_t ticks() { return pc::biosword(0x6C) | static_cast<uint32_t>(pc::biosword(0x6E)) << 16; }

uint32_t tickdiff(uint32_t from, uint32_t to) {
  return (to + sim::pit::ticksperday - from) % sim::pit::ticksperday;
}

class hosttimer : public ::testing::Test {
 protected:
  void SetUp() override { pc::detachsim(); }
  void TearDown() override { pc::enable(); }

  // Mode 2, count 65536, as the calibration programs it.
  void program() {
    pc::outportb(0x43, 0x34);
    pc::outportb(0x40, 0x00);
    pc::outportb(0x40, 0x00);
  }
  uint16_t latch() {
    pc::outportb(0x43, 0x00);
    const uint8_t lo = pc::inportb(0x40);
    return static_cast<uint16_t>(lo | pc::inportb(0x40) << 8);
  }
};

TEST_F(hosttimer, LatchedCountFollowsTheClock) {
  for (uint16_t ms : {0, 1, 5, 20}) {
    const uint64_t p0 = pc::clockns();
    program();
    const uint64_t p1 = pc::clockns();
    pc::delayms(ms);
    const uint64_t l0 = pc::clockns();
    const uint16_t count = latch();
    const uint64_t l1 = pc::clockns();
    // Counts since the load, modulo the 65536 period, must lie in the
    // window the clock readings allow (one count of slack each side).
    const uint64_t lo = countsin(l0 - p1);
    const uint64_t hi = countsin(l1 - p0) + 2;
    const uint64_t elapsed = static_cast<uint16_t>(-count);
    EXPECT_LE((elapsed - lo + 1) % 65536, hi - lo + 1) << ms << " ms: " << elapsed;
  }
}

TEST_F(hosttimer, TickCountAdvancesOncePerFullPeriod) {
  program();
  const uint64_t a0 = pc::clockns();
  const uint32_t first = ticks();
  const uint64_t a1 = pc::clockns();
  pc::delayms(120);
  const uint64_t b0 = pc::clockns();
  const uint32_t second = ticks();
  const uint64_t b1 = pc::clockns();
  const uint32_t passed = tickdiff(first, second);
  EXPECT_GE(passed, countsin(b0 - a1) / 65536);
  EXPECT_LE(passed, countsin(b1 - a0) / 65536 + 1);
  EXPECT_GE(passed, 2u);  // 120 ms are more than two ticks of 54.9 ms
  EXPECT_LT(first, sim::pit::ticksperday);
}

TEST_F(hosttimer, DisableHoldsOneReadingUntilEnable) {
  pc::disable();
  const uint32_t held = ticks();
  pc::delayms(60);          // longer than one tick
  EXPECT_EQ(ticks(), held);
  pc::enable();
  EXPECT_NE(ticks(), held);
}

TEST(RealPcBios, NoLptPortsWithoutATable) {
  pc::detachsim();
  for (uint16_t offset : {0x08, 0x0A, 0x0C, 0x0E}) EXPECT_EQ(pc::biosword(offset), 0);
}

}  // namespace
