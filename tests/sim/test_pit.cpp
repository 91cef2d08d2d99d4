// Channel 0 and the BIOS tick count against the clock: counts and ticks
// over a table of times, the wrap at midnight, the latch, and a reload
// restarting the period.
#include <gtest/gtest.h>

#include "sim/pit.h"

namespace {

constexpr uint64_t sec = 1000000000ull;

// Input clocks of the 1.193182 MHz timer in t ns.
uint64_t clocks(uint64_t t) {
  return static_cast<uint64_t>(static_cast<unsigned __int128>(t) * sim::pit::hz / sec);
}

uint16_t latchread(sim::pit& p, uint64_t t) {
  p.write(0x43, 0x00, t);
  const uint8_t lo = p.read(0x40, t);
  const uint8_t hi = p.read(0x40, t);
  return static_cast<uint16_t>(hi << 8 | lo);
}

void program(sim::pit& p, uint16_t count, uint64_t t) {
  p.write(0x43, 0x34, t);
  p.write(0x40, static_cast<uint8_t>(count), t);
  p.write(0x40, static_cast<uint8_t>(count >> 8), t);
}

TEST(pit, TicksFollowTheClock) {
  const uint32_t noon = sim::pit::ticksperday / 2;
  const uint64_t times[] = {0, 54 * 1000000ull, 55 * 1000000ull, sec, 3600 * sec,
                            11 * 3600 * sec + 59 * 60 * sec, 7 * 24 * 3600 * sec + 123456789};
  for (uint64_t t : times) {
    sim::pit p;
    p.reset(0, noon);
    const uint64_t want = (noon + clocks(t) / 65536) % sim::pit::ticksperday;
    EXPECT_EQ(p.ticks(t), want) << t;
  }
}

TEST(pit, MidnightWrap) {
  sim::pit p;
  const uint64_t t0 = 5 * sec;
  p.reset(t0, sim::pit::ticksperday - 1);
  uint64_t t = t0;
  while (clocks(t) - clocks(t0) < 65535) t += 1000;
  EXPECT_EQ(p.ticks(t), sim::pit::ticksperday - 1);
  while (clocks(t) - clocks(t0) < 65536) t += 100;
  EXPECT_EQ(p.ticks(t), 0u);
  // A day of timer periods is a little more than 1800B0h ticks.
  const uint64_t day = 24 * 3600 * sec;
  EXPECT_EQ(p.ticks(t0 + day), (sim::pit::ticksperday - 1 + clocks(day) / 65536) % sim::pit::ticksperday);
}

TEST(pit, Mode2CountAndLatch) {
  const struct { uint16_t count; uint64_t after; } cases[] = {
      {0, 0}, {0, 1000000}, {1000, 123456}, {0xFFFF, 54000000}, {2, 5000}};
  for (const auto& c : cases) {
    sim::pit p;
    p.reset(0, 0);
    const uint64_t t0 = 777777;
    program(p, c.count, t0);
    const uint64_t n = c.count ? c.count : 65536;
    const uint64_t t = t0 + c.after;
    const uint64_t want = n - (clocks(t) - clocks(t0)) % n;
    EXPECT_EQ(latchread(p, t), static_cast<uint16_t>(want)) << c.count << " " << c.after;
  }
}

TEST(pit, LatchHoldsUntilRead) {
  sim::pit p;
  p.reset(0, 0);
  program(p, 0, 0);
  p.write(0x43, 0x00, 1000000);
  const uint16_t want = static_cast<uint16_t>(65536 - clocks(1000000) % 65536);
  const uint8_t lo = p.read(0x40, 5000000);   // read long after the latch
  const uint8_t hi = p.read(0x40, 9000000);
  EXPECT_EQ(static_cast<uint16_t>(hi << 8 | lo), want);
  // Without a latch the counter runs on.
  EXPECT_NE(latchread(p, 9000000), want);
}

TEST(pit, Mode3StepsByTwo) {
  sim::pit p;
  p.reset(0, 0);                              // the BIOS setting: mode 3, 65536
  const uint64_t t = 10000;                   // 11 input clocks
  EXPECT_EQ(latchread(p, t), static_cast<uint16_t>(65536 - 2 * clocks(t)));
}

TEST(pit, ControlWordStopsAndReloadRestarts) {
  sim::pit p;
  p.reset(0, 100);
  const uint64_t t1 = 2 * sec;                // 36 ticks so far
  const uint32_t before = p.ticks(t1);
  EXPECT_EQ(before, 100 + clocks(t1) / 65536);
  p.write(0x43, 0x34, t1);
  EXPECT_EQ(p.ticks(t1 + sec), before);       // stopped until the count is in
  p.write(0x40, 0x00, t1 + sec);
  EXPECT_EQ(p.ticks(t1 + 2 * sec), before);
  const uint64_t t2 = t1 + 3 * sec;
  p.write(0x40, 0x00, t2);                    // loaded: a fresh period
  EXPECT_EQ(latchread(p, t2), 0);             // 65536 reads as 0
  uint64_t t = t2;
  while (clocks(t) - clocks(t2) < 65535) t += 1000;
  EXPECT_EQ(p.ticks(t), before);
  while (clocks(t) - clocks(t2) < 65536) t += 100;
  EXPECT_EQ(p.ticks(t), before + 1);
}

}  // namespace
