// The pulse lengths of the EPROM write as the simulator counts its waits:
// a byte whose bits never program gets maxpulses pulses of pulselength
// and the final pulse of maxpulses x pulselength x lastpulsefactor, in
// 32-bit arithmetic (20 x 20 x 10 x 10 = 40000 units does not fit 16 bits).
// With --fast on the simulator's real time, no pulse comes out short.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "eprom/eprom.h"
#include "tests/board/simboard.h"
#include "tests/board/timedlines.h"

namespace {

uint8_t image[65536];

// Ten-microsecond units the write waited, with byte 0 held at FFh.
uint64_t writeunits(int16_t type, int16_t x, int16_t y, int16_t z) {
  simboard sb;
  sim::faults f;
  f.stuck = {{0x0000, 0xFF}};
  sb.start(type, f);
  rs.commconst = -1;       // no port pause: the loops are the waits alone
  timing.timeconst = 99;   // 100 passes per unit
  rs.quiet = 1;
  rs.pulselength = x;
  rs.maxpulses = y;
  rs.lastpulsefactor = z;
  sb.attach();
  std::memset(image, 0xFF, sizeof image);
  image[0] = 0x00;
  work.epromimage = image;
  ep.datalength = 1;
  epromwrite();
  work.epromimage = nullptr;
  EXPECT_EQ(ep.cycleok, 0) << "the byte never reads back";
  EXPECT_EQ(ep.maxused, y);
  sb.stop();
  return std::stoull(sb.report("loops")) / 100;
}

struct pulserow {
  int16_t x, y, z;
  uint64_t units;   // all pulses of the byte, final included
};

// The same write with zero-length pulses gives the same number of pulses
// and every other wait: the difference is the pulses' own length.
TEST(epromwrite, PulseLengthsOnEveryType) {
  const pulserow rows[] = {
      {10, 15, 3, 15 * 100 + 15 * 100 * 3},      // the defaults: 15 ms, then 45 ms
      {10, 15, 0, 15 * 100},                     // /Z0: no final pulse
      {10, 1, 3, 100 + 300},                     // /Y0 counts as 1
      {20, 20, 10, 20 * 200 + 20 * 200 * 10},    // a 400 ms final pulse
      {500, 1, 0, 5000},                         // the 2716's 50 ms
  };
  for (int16_t type : {type27c64, type27c128, type27c256, type27c512, type2716, type2732}) {
    for (const pulserow& r : rows) {
      SCOPED_TRACE(testing::Message() << "type " << type << " /X" << r.x << " /Y" << r.y
                                      << " /Z" << r.z);
      const uint64_t with = writeunits(type, r.x, r.y, r.z);
      const uint64_t without = writeunits(type, 0, r.y, r.z);
      EXPECT_EQ(with - without, r.units);
    }
  }
}

// The 2732's write as its pins see it, with the time between the changes,
// on calibrated virtual time: one byte 00h with its data sheet's one 50 ms
// pulse and no final pulse. In the pulse the board's Upp goes off, M2
// switches the outside supply onto /G/VPP and 50 us later /E falls; after
// /E rises, M2 takes the supply off, and /G/VPP, still at 25 V then, has
// fallen under a logic high and settled at 0 V when, 500 us on (the
// +522.5 line), the read back drops the data driver and takes /E low.
TEST(epromwrite, The2732PulseWithItsWaits) {
  simboard sb;
  sb.tracefile = sb.dir / "run.vcd";
  sb.start(type2732);
  rs.quiet = 1;
  rs.pulselength = 500;
  rs.maxpulses = 1;
  rs.lastpulsefactor = 0;
  sb.attach();
  std::memset(image, 0xFF, sizeof image);
  image[0] = 0x00;
  work.epromimage = image;
  ep.datalength = 1;
  const uint64_t since = sim::now();
  epromwrite();
  work.epromimage = nullptr;
  sb.stop();
  EXPECT_EQ(sb.report("errors"), "0") << sb.reporttext();
  static constexpr const char* pins[] = {"Ucc", "Upp", "M2", "data_driver", "PROG",
                                         "outside_supply", "nG_VPP_20", "data_bus"};
  const std::vector<std::string> got = timedlines(testkit::readfile(sb.tracefile), since, pins);
  std::string all;
  for (const auto& l : got) all += "      \"" + l + "\",\n";
  const std::vector<std::string> expected = {
      "+539.5 Ucc=1",
      "+50561.5 Upp=5 nG_VPP_20=5",
      "+22.0 PROG=1",
      "+150022.0 data_driver=1 data_bus=0",
      "+550.5 Upp=0 nG_VPP_20=0",
      "+1062.0 M2=1 nG_VPP_20=25 outside_supply=1",
      "+72.1 PROG=0",
      "+50061.0 PROG=1",
      "+550.5 M2=0 outside_supply=0",
      "+522.5 data_driver=0 data_bus=FF nG_VPP_20=0",
      "+11.0 PROG=0 data_bus=0",
      "+393.4 PROG=1 data_bus=FF",
      "+11.0 PROG=0 data_bus=0",
      "+393.4 PROG=1 data_bus=FF",
      "+50022.0 PROG=0 data_bus=0",
      "+50572.5 Ucc=0 data_bus=FF"};
  EXPECT_EQ(got, expected) << all;
}

// --fast on the simulator's real time, where the clock, not a count,
// times the pulse from its first edge: every pulse of a write of three
// bytes 00h at 1.0 ms pulses, no final pulse, is at least 1.0 ms long at
// the pin as the trace records it. (Long is allowed: the machine may be
// busy.)
TEST(epromwrite, FastPulsesOnRealTimeAreNeverShort) {
  // The pin that times the pulse, its level inside the pulse, and the VPP
  // pin, at the programming voltage only in a pulse (the 27C512 and 2732
  // read back on the same pin).
  struct pin {
    int16_t type;
    const char* name;
    char active;
    const char* vpp;
  };
  const pin pins[] = {{type27c64, "nPGM_27", '0', "VPP_1"},
                      {type27c256, "nE_20", '0', "VPP_1"},
                      {type27c512, "nE_20", '0', "nG_VPP_22"},
                      {type2716, "CE_PGM_18", '1', "VPP_21"},
                      {type2732, "nE_18", '0', "nG_VPP_20"}};
  for (const pin& p : pins) {
    SCOPED_TRACE(p.name);
    simboard sb;
    sb.realtime = true;
    sb.tracefile = sb.dir / "run.vcd";
    sb.start(p.type);
    sb.attach();
    rs.fast = 1;
    rs.quiet = 1;
    rs.pulselength = 10;
    rs.maxpulses = 4;
    rs.lastpulsefactor = 0;
    std::memset(image, 0xFF, sizeof image);
    std::memset(image, 0x00, 3);
    work.epromimage = image;
    ep.datalength = 3;
    const uint64_t since = sim::now();
    epromwrite();
    work.epromimage = nullptr;
    sb.stop();
    EXPECT_EQ(sb.report("errors"), "0") << sb.reporttext();
    const char* const names[] = {p.name, p.vpp};
    const std::string pinis = std::string(" ") + p.name + "=";
    const std::string vppis = std::string(" ") + p.vpp + "=";
    double at = 0, from = -1, volts = 0;
    int pulses = 0;
    for (const std::string& l : timedlines(testkit::readfile(sb.tracefile), since, names)) {
      at += std::stod(l.substr(1));
      if (const size_t v = l.find(vppis); v != std::string::npos)
        volts = std::stod(l.substr(v + vppis.size()));
      const size_t e = l.find(pinis);
      if (e == std::string::npos) continue;
      if (l[e + pinis.size()] == p.active) {
        if (volts > 6.5) from = at;
      } else if (from >= 0) {
        EXPECT_GE(at - from, 1000.0) << "pulse " << pulses;
        ++pulses;
        from = -1;
      }
    }
    EXPECT_GE(pulses, 3);
  }
}

}  // namespace
