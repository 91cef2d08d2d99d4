// The edition's process-wide state in one aggregate (top floor of app/):
// the run settings and run state, the selected row, the chain and its
// shadows, the timing, the signature, the image buffers and, in the EPROM
// edition, the EPROM cycle's state. The short names the code uses (rs,
// run, dev, chain, timing, chip, img, ep) are references into it, so
// `state = programstate{}` resets every member at once. The EPROM work
// area is memory, not state: it stays (image/image.h's work).
#pragma once
#include "app/settings.h"
#include "board/port.h"
#include "board/timing.h"
#include "catalog/catalog.h"
#include "devices/at89.h"
#include "image/image.h"
#if defined(VELTRO_EDITION_EPROM)
#include "eprom/eprom.h"
#endif

struct programstate {
  runsettings rs;
  runstate run;
  deviceselect dev;
  chainstate chain;
  timingstate timing;
  devicestate chip;
  imagestate img;
#if defined(VELTRO_EDITION_EPROM)
  epromstate ep;
#endif
};

extern programstate state;
