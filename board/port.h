// The main board through the LPT registers: shadows, the serial chain
// (data, address, control byte) with its latch, the read-back, READY,
// and every named line operation.
#pragma once
#include <cstdint>

// Data register (base), DB-25 pins 2 to 9.
namespace datareg {
constexpr uint8_t clock = 0x01;      // chain shift clock, data side
constexpr uint8_t serdata = 0x02;    // serial input: chaindata
constexpr uint8_t seraddrlo = 0x04;  // serial input: chainaddr bits 0-7
constexpr uint8_t seraddrhi = 0x08;  // serial input: chainaddr bits 8-15; loop-back out
constexpr uint8_t driver = 0x10;     // data driver enable
constexpr uint8_t xt = 0x20;         // XT line, active low
constexpr uint8_t latch = 0x40;      // chain latch strobe
constexpr uint8_t prog = 0x80;       // PROG line, active low
constexpr uint8_t direct = driver | xt | prog;   // the lines wired straight through
}  // namespace datareg

// Status register (base + 1).
namespace statusreg {
constexpr uint8_t readback = 0x20;   // serial read-back, 0 is a data bit of 1
constexpr uint8_t ready = 0x40;      // READY from the chip, 0 is ready
constexpr uint8_t loopback = 0x80;   // presence loop-back in, read inverted
}  // namespace statusreg

// Control register (base + 2); bits 4-7 always 0.
namespace ctrlreg {
constexpr uint8_t enable = 0x01;     // board outputs on, set once after the first load
constexpr uint8_t serctrl = 0x02;    // serial input: ctrlbyte, written inverted
constexpr uint8_t clock = 0x04;      // chain shift clock, control side
constexpr uint8_t select = 0x08;     // read-back select
}  // namespace ctrlreg

// The control byte the chain carries to the board.
namespace ctrlbit {
constexpr uint8_t ucc = 0x01;        // chip supply on
constexpr uint8_t upp12 = 0x02;      // programming voltage 12 V (or 12.5 V)
constexpr uint8_t upp5 = 0x04;       // programming voltage 5 V
constexpr int modeshift = 3;         // mode lines M1 (bit 3) to M4 (bit 6)
constexpr uint8_t mode = 0x78;
constexpr uint8_t led = 0x80;        // LED dark when set
}  // namespace ctrlbit

// chainaddr bit 15 picks the 12 V level: 1 for 12 V, 0 for 12.5 V.
constexpr uint16_t addrupp12 = 0x8000;

struct chainstate {
  uint16_t dataport = 0, statusport = 0, ctrlport = 0;
  uint8_t datashadow = 0;
  uint8_t ctrlshadow = 0;
  uint8_t chaindata = 0;
  uint16_t chainaddr = 0;
  uint8_t ctrlbyte = 0x80;
  uint8_t sentdata = 0;
  uint16_t sentaddr = 0;
  uint8_t sentctrl = 0;
};

extern chainstate& chain;

void setports(uint16_t base);
void portout(uint16_t port, uint8_t value);
void chainclock();
void chainlatch();
void chainsend();
// The chain's shift registers loaded, not latched: the board's outputs
// keep their values until chainlatch copies the new ones out, so a line
// on the chain (a mode line) can change at a moment of the caller's.
void chainshift();
void setdata(uint8_t b);
uint8_t datain();
int readyin();

void ledon();
void ledoff();
void uccset();
void uccres();
void upp5set();
void upp12set();
void uppres();
void uppoff();
void setmode(int n);
void shiftmode(int n);          // setmode's value into the chain, not latched
void xtset();
void xtres();
void progset();
void progres();
void dataoutset();
void dataoutres();
void uppset();
void uppon();
void upp5on();
void uccuppon();
void poweron();
void poweroff();
