// The 27xx UV EPROMs of the EPROM edition: their line use per type, the
// byte walk (read, blank, programmable, compare), the check driver with
// its listing, pulse programming, the Ctrl-Q poll, loading the image and
// the chip cycle that the run sequence calls for an EPROM row.
#pragma once
#include <cstdint>

#include "catalog/catalog.h"

// What a walk does with each byte.
enum walkkind { walkread, walkblank, walkprogrammable, walkcompare };

constexpr int ctrlq = 17;

struct epromstate {
  uint32_t datalength = 0;   // bytes to write, test and compare
  int16_t cycleok = 1;
  int16_t blankok = 0;       // the last erased test found nothing
  // The failure the last walk stopped on.
  uint32_t failaddr = 0;
  uint8_t failfound = 0;
  uint8_t failexpected = 0;
  // The last check's first failing address and its count of failures.
  uint32_t firstfail = 0;
  uint32_t failcount = 0;
  int16_t maxused = 0;       // most pulses a byte of this write needed
  int16_t maxtime = 0;       // maxused x pulselength, 0.1 ms
  int lastkey = 0;           // the key the Ctrl-Q poll saw last
};

extern epromstate& ep;

// True when Ctrl-Q asks the walk or write to stop; any other key goes
// back for the chip cycle's next ESC check, once.
bool ctrlqpoll();
// 1 when a byte of [start, end) failed (the failure record holds it).
int epromwalk(uint32_t start, uint32_t end, walkkind kind);
// Every failing byte of [0, end) listed; the first sets comperror.
void epromcheck(uint32_t end, walkkind kind);
// The end of the write, the programmability test and the compare: the
// data length, or the whole EPROM with /F.
uint32_t workend();
// The socket set up for the type's pulses, as a write begins.
void writesetup();
void epromblanktest();
void epromwrite();
void epromreadout();
void loadepromimage();           // the EPROM image into epromimage

// The EPROM chip cycle: erased test, programmability test, write, compare
// with repeats, read to file; then back to the READY prompt.
void epromchipcycle();
