// Every process-wide struct of the programmer back to its start value, as
// a fresh process has them: run settings, selected row, chain and
// shadows, timing, signature, run state, the image length and
// a HEX file read ahead, the file format option, and in the EPROM
// edition the EPROM cycle's state. The buffers'
// contents are the test's business (fillbuffers).
#pragma once
#include "app/settings.h"
#include "board/port.h"
#include "board/timing.h"
#include "catalog/catalog.h"
#include "devices/at89.h"
#include "image/image.h"
#include "loadfile/loadfile.h"
#if defined(VELTRO_EDITION_EPROM)
#include "eprom/eprom.h"
#endif

inline void resetstate() {
  rs = runsettings{};
  dev = deviceselect{};
  chain = chainstate{};
  timing = timingstate{};
  chip = devicestate{};
  run = runstate{};
  img.datalength = 0;
  img.loaded = lf::image{};
  img.preloaded = false;
  lf::resetformat();
#if defined(VELTRO_EDITION_EPROM)
  ep = epromstate{};
#endif
}
