// The AT89C x051 procedures on the small board: erase, write, read, lock
// bits and signature. No address goes to the chip: each procedure powers
// up (which resets the chip's counter) and steps to the next byte with
// one XT pulse.
#pragma once
#include <cstdint>

namespace kandip {

// Mode values on the board's three mode lines (bit 0 P3.3, bit 1 P3.4,
// bit 2 P3.5 and P3.7 together).
constexpr int modesignature = 0;
constexpr int modeerase = 1;
constexpr int modelock2 = 3;
constexpr int moderead = 4;
constexpr int modewrite = 6;
constexpr int modelock1 = 7;

struct signaturebytes {
  uint8_t b[3] = {};
};

void chiperase();
void writepass(uint16_t n);
void readpass(uint16_t n);
void writelock(int mode);
signaturebytes readsignature();

}  // namespace kandip
