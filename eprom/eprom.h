// The 27xx UV EPROMs of the EPROM edition: their line use per type, the
// byte walk (read, blank, programmable, compare), the check driver with
// its listing, pulse programming, the Ctrl-Q poll, loading the image and
// the chip cycle that the run sequence calls for an EPROM row.
#pragma once
#include <cstdint>

// The EPROM chip cycle: erased test, programmability test, write, compare
// with repeats, read to file; then back to the READY prompt.
void epromchipcycle();
