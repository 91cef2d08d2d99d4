// The small board's register model: the control latch (supply, Upp, LED,
// mode lines, data driver, nibble select) and the data latch are loaded
// from the data register by a 1-0-1 strobe on their control-register
// bit; PROG and XT ride on the first control write of every latch load.
// No pause follows a register write on this board.
#include "small/port.h"

#include "platform/ioport.h"
#include "platform/timebase.h"

namespace kandip {


namespace {

constexpr uint32_t shortunitus = 100;

// The wiring takes data-register bit 7 to P1.0, bit 6 to P1.1, and so on.
uint8_t reversed(uint8_t b) {
  uint8_t r = 0;
  for (int i = 0; i < 8; i++)
    if (b & (1 << i)) r = static_cast<uint8_t>(r | 0x80 >> i);
  return r;
}

void ctrlwrite() { pc::outportb(brd.ctrlport, brd.ctrlshadow); }

void latchset(uint8_t mask) {
  brd.latchbyte |= mask;
  latchwrite(brd.latchbyte);
}

void latchclear(uint8_t mask) {
  brd.latchbyte = static_cast<uint8_t>(brd.latchbyte & ~mask);
  latchwrite(brd.latchbyte);
}

void ctrlset(uint8_t mask) {
  brd.ctrlshadow |= mask;
  latchwrite(brd.latchbyte);
}

void ctrlclear(uint8_t mask) {
  brd.ctrlshadow = static_cast<uint8_t>(brd.ctrlshadow & ~mask);
  latchwrite(brd.latchbyte);
}

}  // namespace

void setports(uint16_t base) {
  brd.dataport = base;
  brd.statusport = static_cast<uint16_t>(base + 1);
  brd.ctrlport = static_cast<uint16_t>(base + 2);
}

void latchwrite(uint8_t v) {
  pc::outportb(brd.dataport, v);
  brd.ctrlshadow = static_cast<uint8_t>(brd.ctrlshadow & ~cctrlclk);
  ctrlwrite();
  brd.ctrlshadow |= cctrlclk;
  ctrlwrite();
}

void dataout(uint8_t b) {
  pc::outportb(brd.dataport, reversed(b));
  brd.ctrlshadow = static_cast<uint8_t>(brd.ctrlshadow & ~cdataclk);
  ctrlwrite();
  brd.ctrlshadow |= cdataclk;
  ctrlwrite();
}

// Low nibble first, then the high one; the select stays on the high one.
uint8_t datain() {
  brd.latchbyte = static_cast<uint8_t>(brd.latchbyte & ~lnibble);
  latchwrite(brd.latchbyte);
  uint8_t s1 = pc::inportb(brd.statusport);
  brd.latchbyte |= lnibble;
  latchwrite(brd.latchbyte);
  uint8_t s2 = pc::inportb(brd.statusport);
  return static_cast<uint8_t>((s2 & snibble) | (s1 & snibble) >> 4);
}

int readyin() { return (pc::inportb(brd.statusport) & sbusy) ? 0 : 1; }

// A fixed time per unit on the machine's clock, so that Upp settles for
// its 10 us before a strobe however fast the PC is.
void shortwait(int n) { pc::delayus(static_cast<uint32_t>(n) * shortunitus); }

void ledon() { latchclear(lleddark); }

void ledoff() { latchset(lleddark); }

void uccset() {
  latchset(lucc);
  pc::delayms(50);
}

void uccres() {
  latchclear(lucc);
  pc::delayms(50);
}

void uppset() {
  uccset();
  latchset(lupp);
  pc::delayms(50);
}

void uppres() {
  latchclear(lupp);
  pc::delayms(50);
}

void uppon() {
  latchset(lupp);
  shortwait(1);
}

void uppoff() {
  latchclear(lupp);
  shortwait(5);
}

// RST/VPP is the Upp switch's pin: there is no separate RST line.
void rstset() {}

void rstres() {}

void xtset() { ctrlset(cxt); }

void xtres() { ctrlclear(cxt); }

void progset() { ctrlset(cprog); }

void progres() { ctrlclear(cprog); }

void setmode(int n) {
  brd.latchbyte = static_cast<uint8_t>((brd.latchbyte & ~lmode) | (n << lmodeshift & lmode));
  latchwrite(brd.latchbyte);
}

void dataoutset() { latchclear(ldriveoff); }

void dataoutres() { latchset(ldriveoff); }

void poweron() {
  uccset();
  rstset();
  progset();
  pc::delayms(100);
}

void poweroff() {
  uppres();
  setmode(0);
  progres();
  xtres();
  rstres();
  progres();
  dataoutres();
  uccres();
  pc::delayms(100);
}

// The board is there when 55h and AAh come back through the data latch,
// the chip bus and the nibble read-back; the chip's outputs stay off in
// mode 7.
int looptest() {
  int found = 0;
  poweron();
  progset();
  uppres();
  setmode(7);
  dataoutset();
  dataout(0x55);
  if (datain() == 0x55) {
    dataout(0xAA);
    if (datain() == 0xAA) found = 1;
  }
  dataout(0);
  dataoutres();
  setmode(0);
  progres();
  poweroff();
  return found;
}

}  // namespace kandip
