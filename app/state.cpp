// The one instance of the edition's state, and its short names.
#include "app/state.h"

programstate state;

runsettings& rs = state.rs;
runstate& run = state.run;
deviceselect& dev = state.dev;
chainstate& chain = state.chain;
timingstate& timing = state.timing;
devicestate& chip = state.chip;
imagestate& img = state.img;
#if defined(VELTRO_EDITION_EPROM)
epromstate& ep = state.ep;
#endif
