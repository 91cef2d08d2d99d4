// The calibrated waits: the elapsed-time arithmetic of a calibration pass,
// the calibration itself on the simulator's virtual clock, the number of
// loop passes each wait makes on virtual time, and the clock that ends
// every wait on real time: never before its nominal time, and not after a
// loop calibrated for another speed would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ctime>

#include "platform/machine.h"
#include "platform/timebase.h"
#include "simboard.h"

namespace {

TEST(timing, ElapsedTimeOfOnePass) {
  struct row {
    uint32_t start, end;
    uint16_t counts;
    int32_t us;
  };
  const row rows[] = {
      {100, 100, 0, 0},                        // nothing measured
      {100, 100, 1, 0},                        // under 1 us
      {100, 100, 2, 1},                        // 2 counts: 1.6762 us
      {100, 100, 1193, 999},                   // 1193 * 0.8381 = 999.85
      {100, 101, 0, 54929},                    // one tick
      {100, 102, 65535, 2 * 54929 + 54924},    // 65535 * 0.8381 = 54924.88
      {1573039, 1, 0, 2 * 54929},              // midnight: 2 ticks
      {1573039, 1, 1193, 2 * 54929 + 999},     // plus the latched counts
      {0x1800AF, 0x0000, 10, 54929 + 8},       // one tick to midnight
      {0xFFFF, 0x10000, 0, 0},                 // high word changes
      {0x1FFFF, 0x20001, 500, 0},
      {0x17FFFF, 0x5, 0, 0},                   // midnight, then a high-word change
      {0x1800A0, 0x10, 0, 32 * 54929},         // midnight, same high word
      {0x10000, 0x1FFFF, 0, -695195281},      // 65535 ticks wrap as 32-bit
  };
  for (const auto& r : rows)
    EXPECT_EQ(elapsedus(r.start, r.end, r.counts), r.us)
        << std::hex << r.start << " " << r.end << " " << std::dec << r.counts;
}

class virtualclock : public ::testing::Test {
 protected:
  simboard sb;
  void SetUp() override { sb.start(2); }

  uint64_t cost(void (*wait)()) {
    uint64_t t0 = pc::clockns();
    wait();
    return pc::clockns() - t0;
  }
};

TEST_F(virtualclock, CalibrationSettlesOnTheLoopSpeed) {
  // A pass costs 10 ns, so the 100 units of T+1 passes last T+1 us, and
  // the latch command after them 1 us more. The timer counts whole input
  // clocks and each count is taken as 0.8381 us, truncated: the pass
  // measures E = T+1 or T+2 us. T * 1000 / E + 1 then has its fixed point
  // at 1000 (E = T+1: 1000000 / 1001 + 1) or 999 (E = T+2: 999000 / 1001
  // + 1); four passes reach it from far off too.
  for (int32_t from : {1000, 10, 200, 5000, 32767, 100000}) {
    timing.timeconst = from;
    calibrate();
    EXPECT_GE(timing.timeconst, 999) << "from " << from;
    EXPECT_LE(timing.timeconst, 1000) << "from " << from;
  }
}

TEST_F(virtualclock, CalibratedUnitLastsTenMicroseconds) {
  calibrate();
  uint64_t t = cost([] { wait10us(100); });
  EXPECT_NEAR(double(t), 1000000.0, 5000.0);
}

TEST_F(virtualclock, WaitsMakeTheirPasses) {
  timing.timeconst = 99;
  EXPECT_EQ(cost([] { wait10us(0); }), 0u);
  EXPECT_EQ(cost([] { wait10us(-1); }), 0u);
  EXPECT_EQ(cost([] { wait10us(-100000); }), 0u);
  EXPECT_EQ(cost([] { wait10us(1); }), 100u * 10);
  EXPECT_EQ(cost([] { wait10us(7); }), 7u * 100 * 10);

  // The pause after a port write: commconst + 1 passes, none when negative.
  rs.commconst = 0;
  EXPECT_EQ(cost(portpause), 10u);
  rs.commconst = 499;
  EXPECT_EQ(cost(portpause), 5000u);
  rs.commconst = -1;
  EXPECT_EQ(cost(portpause), 0u);
}

TEST_F(virtualclock, CommconstSettlesAfterThePortLine) {
  timing.timeconst = 321;
  rs.commconst = -1;
  settlecommconst();
  EXPECT_EQ(rs.commconst, 321);
  rs.commconst = 0;
  settlecommconst();
  EXPECT_EQ(rs.commconst, 0);
}

// A loop that runs faster or slower than it was calibrated for: a constant
// measured while the CPU was slow or fast, or the calibration preempted.
// On real time the clock ends each wait at its nominal length anyway: the
// shortest of a row's waits is never under it, and not far past it (the
// shortest: a preempted wait is only long), where a run of the calibrated
// count would last seconds with the huge constants.
uint64_t monons() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1000000000ull + uint64_t(ts.tv_nsec);
}

struct floorrow {
  int32_t timeconst, commconst, units;
  uint64_t waitns, pausens;  // nominal lengths
};

constexpr int32_t huge = 1 << 30;  // seconds of passes per unit

constexpr floorrow floorrows[] = {
    {1, 1, 1, 10000, 10000},            // default pause: one 10 us unit
    {0, 0, 5, 50000, 0},                // no passes at all: the clock alone
    {3, 1, 10, 100000, 3334},           // a third of a unit, rounded up
    {1000, 1000, 100, 1000000, 10000},
    {10, 250, 3, 30000, 250000},        // /T longer than a unit
    {2, 0, 1, 10000, 0},                // /T0: one pass, no time asked
    {huge, huge, 1, 10000, 10000},      // a loop far faster than calibrated
    {huge, huge / 2, 20, 200000, 5000},
};

// Past nominal by at most this in the shortest of a row's waits: the clock
// reads and the call, with room for a loaded machine.
constexpr uint64_t slackns = 1000000;

void expectfloors() {
  for (const auto& r : floorrows) {
    timing.timeconst = r.timeconst;
    rs.commconst = r.commconst;
    uint64_t shortestwait = UINT64_MAX, shortestpause = UINT64_MAX;
    for (int i = 0; i < 20; ++i) {
      uint64_t t0 = monons();
      wait10us(r.units);
      uint64_t t1 = monons();
      portpause();
      uint64_t t2 = monons();
      EXPECT_GE(t1 - t0, r.waitns) << "timeconst " << r.timeconst << ", " << r.units << " units";
      EXPECT_GE(t2 - t1, r.pausens) << "timeconst " << r.timeconst << ", commconst "
                                    << r.commconst;
      shortestwait = std::min(shortestwait, t1 - t0);
      shortestpause = std::min(shortestpause, t2 - t1);
    }
    EXPECT_LE(shortestwait, r.waitns + slackns) << "timeconst " << r.timeconst << ", "
                                                << r.units << " units";
    EXPECT_LE(shortestpause, r.pausens + slackns) << "timeconst " << r.timeconst
                                                  << ", commconst " << r.commconst;
  }
}

// The simulator on real time with an empty socket, its files in sb's folder.
void startrealtime(simboard& sb) {
  sim::config cfg;
  cfg.chip = "none";
  cfg.statefile = sb.statefile.string();
  cfg.reportfile = sb.reportfile.string();
  std::string err;
  ASSERT_TRUE(sim::start(cfg, err)) << err;
  pc::attachsim();
  sb.up = true;
  ASSERT_FALSE(sim::virtualtime());
}

TEST(clockend, RealPcWaitsEndAtTheirNominalTime) {
  pc::detachsim();
  expectfloors();
}

TEST(clockend, SimulatorOnRealTimeWaitsEndAtTheirNominalTime) {
  simboard sb;  // its folder for the report
  ASSERT_NO_FATAL_FAILURE(startrealtime(sb));
  expectfloors();
  sb.stop();
  // The waits count as waiting in the report: at least the nominal time
  // of every wait above.
  uint64_t nominal = 0;
  for (const auto& r : floorrows) nominal += 20 * (r.waitns + r.pausens);
  const uint64_t waitus = std::stoull(sb.report("waitus"));
  EXPECT_GE(waitus * 1000 + 1000, nominal);
  // Their nominal lengths are counted apart: no less than the sum of
  // them, no more than the time spent.
  const uint64_t nominalus = std::stoull(sb.report("nominalus"));
  EXPECT_GE(nominalus * 1000 + 1000, nominal);
  EXPECT_LE(nominalus, waitus);
}

// The microsecond and millisecond delays: their own busy waits on the
// clock, with no calibrated loop under them. Only the lower bound.
void expectdelays() {
  for (uint32_t us : {1u, 2u, 10u, 1100u}) {
    for (int i = 0; i < 20; ++i) {
      uint64_t t0 = monons();
      pc::delayus(us);
      EXPECT_GE(monons() - t0, uint64_t{us} * 1000) << us << " us";
    }
  }
  for (uint16_t ms : {uint16_t(1), uint16_t(2)}) {
    uint64_t t0 = monons();
    pc::delayms(ms);
    EXPECT_GE(monons() - t0, uint64_t{ms} * 1000000) << ms << " ms";
  }
}

// The end of a pulse timed from its first edge (--fast on the EPROMs):
// never before the time asked, on the real PC and on the simulator's real
// time; a first edge's time is never before the write.
void expectuntil() {
  for (uint64_t ns : {uint64_t{0}, uint64_t{1000}, uint64_t{20000}, uint64_t{1000000}}) {
    for (int i = 0; i < 20; ++i) {
      const uint64_t before = pc::clockns();
      const uint64_t edge = pc::writtenby(before);
      EXPECT_GE(edge, before);
      pc::waituntil(edge + ns);
      EXPECT_GE(pc::clockns(), edge + ns) << ns << " ns";
    }
  }
}

TEST(clockend, RealPcPulseEndsAreNeverEarly) {
  pc::detachsim();
  expectuntil();
}

TEST(clockend, SimulatorOnRealTimePulseEndsAreNeverEarly) {
  simboard sb;
  ASSERT_NO_FATAL_FAILURE(startrealtime(sb));
  expectuntil();
  sb.stop();
}

TEST(clockend, RealPcDelaysAreNeverShort) {
  pc::detachsim();
  expectdelays();
}

TEST(clockend, SimulatorOnRealTimeDelaysAreNeverShort) {
  simboard sb;
  ASSERT_NO_FATAL_FAILURE(startrealtime(sb));
  expectdelays();
  sb.stop();
}

}  // namespace
