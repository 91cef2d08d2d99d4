// The main board through the LPT registers: shadows, the serial chain
// (data, address, control byte) with its latch, the read-back, READY,
// and every named line operation.
#pragma once
#include <cstdint>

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

extern chainstate chain;

void setports(uint16_t base);
void portout(uint16_t port, uint8_t value);
void chainclock();
void chainlatch();
void chainsend();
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
