// The small board through the LPT registers: the two latches loaded from
// the data register, PROG and XT straight on control-register bits, the
// nibble read-back through the status register, READY, and every named
// line operation with its wait.
#pragma once
#include <cstdint>

namespace kandip {

// Control latch bits.
constexpr uint8_t lnibble = 0x01;   // read-back nibble: 0 low (P1.0-3), 1 high
constexpr uint8_t lleddark = 0x02;  // LED dark when 1
constexpr uint8_t lupp = 0x04;      // programming voltage on RST/VPP
constexpr uint8_t lucc = 0x08;      // chip supply
constexpr uint8_t ldriveoff = 0x10; // data latch off the chip bus when 1
constexpr uint8_t lmode = 0xE0;     // the 3-bit mode value
constexpr int lmodeshift = 5;

// Control register bits (the port inverts pins 1, 14 and 17; the values
// go out as they stand).
constexpr uint8_t cprog = 0x01;     // pin 1: PROG, high after progset
constexpr uint8_t cdataclk = 0x02;  // pin 14: data latch strobe, idle 1
constexpr uint8_t cxt = 0x04;       // pin 16: XT
constexpr uint8_t cctrlclk = 0x08;  // pin 17: control latch strobe, idle 1

// Status register bits.
constexpr uint8_t sbusy = 0x08;     // pin 15: 0 when the chip is ready
constexpr uint8_t snibble = 0xF0;   // pins 13, 12, 10, 11: the selected nibble

struct boardstate {
  uint16_t dataport = 0, statusport = 0, ctrlport = 0;
  uint8_t latchbyte = lleddark | ldriveoff;  // what the control latch holds
  uint8_t ctrlshadow = cdataclk | cctrlclk;  // what the control register holds
};

extern boardstate& brd;

void setports(uint16_t base);

void latchwrite(uint8_t v);
void dataout(uint8_t b);
uint8_t datain();
int readyin();
void shortwait(int n);

void ledon();
void ledoff();
void uccset();
void uccres();
void uppset();
void uppres();
void uppon();
void uppoff();
void rstset();
void rstres();
void xtset();
void xtres();
void progset();
void progres();
void setmode(int n);
void dataoutset();
void dataoutres();
void poweron();
void poweroff();
int looptest();

}  // namespace kandip
