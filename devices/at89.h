// The AT89C device procedures of both families: byte access and modes,
// the write and read passes, erase, lock bits and signature.
#pragma once
#include <cstdint>

struct devicestate {
  uint32_t devicesig = 0;
};

extern devicestate& chip;

void nextaddr();
void strobe(bool longpulse);     // 100 us, or 30 ms for the chip erase
void waitready();
void progbyte(uint16_t address, uint8_t value);
uint8_t readbyte(uint16_t address);

void writepass();
void readpass();
void chiperase();
void writelock(int n);
void readsignature();
