// The pulse lengths of the EPROM write as the simulator counts its waits:
// a byte whose bits never program gets maxpulses pulses of pulselength
// and the final pulse of maxpulses x pulselength x lastpulsefactor, in
// 32-bit arithmetic (20 x 20 x 10 x 10 = 40000 units does not fit 16 bits).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "eprom/eprom.h"
#include "tests/board/simboard.h"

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
  img.epromimage = image;
  ep.datalength = 1;
  epromwrite();
  img.epromimage = nullptr;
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

}  // namespace
