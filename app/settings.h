// The run settings, filled once from the command line, the run's state
// that the procedures share with the main line, and the return codes,
// the program's contract with the batch files that call it.
//
// app/ holds two floors. The base, which every room below may include:
// settings.h (with settings.cpp), edition.h and conops.h (with
// conops.cpp). The top, which nothing below includes: cmdline.h (the
// command line), runseq.h (the main line) and entry.h (the entry).
#pragma once
#include <cstdint>

// The selected device row (its type, name, size) is the catalogue's dev.
struct runsettings {
  int16_t doerase = 0;
  int16_t dowrite = 0;
  int16_t dolock1 = 0;
  int16_t dolock2 = 0;
  int16_t dolock3 = 0;
  int16_t doread = 0;
  int16_t docompare = 0;
  int16_t dosignature = 0;
  int16_t portnumber = 0;
  uint16_t portbase = 0;
  int16_t repeats = 0;
  int16_t forceall = 0;
  int16_t generate = 0;
  int16_t checksum = 0;
  int16_t quiet = 0;
  int32_t commconst = -1;     // as wide as the calibrated constant it copies
  int16_t xtpowerup = 1;
  int16_t checktype = 1;
  int16_t overwrite = 0;
  int16_t hwtest = 0;
  // The EPROM write's pulse parameters (EPROM edition only).
  int16_t pulselength = 10;       // one pulse, 0.1 ms
  int16_t maxpulses = 15;         // pulses before the final one
  int16_t lastpulsefactor = 3;    // the final pulse's multiplier
  // --fast: the AT89C procedures and the EPROM writes with the data
  // sheets' waits.
  int16_t fast = 0;
  char filename[80] = {};
};

extern runsettings& rs;

// The state of the run that the procedures and the main line share.
struct runstate {
  int16_t comperror = 0;
  int16_t cycle = 0;
};

extern runstate& run;

// A programming cycle is repeated after a compare error only with /E /W
// /C, no /R, and a repeat left.
bool repeatallowed();

// Return codes.
enum : int {
  rcok = 0, rcusage = 1, rcesc = 2, rcfile = 3, rcbreak = 4, rccompare = 5
};
