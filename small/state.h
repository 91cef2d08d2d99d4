// The small edition's process-wide state in one aggregate: run settings,
// run state, image buffers and the board's ports and latches. The short
// names (rs, run, img, brd) are references into it, so
// `state = programstate{}` resets every member at once.
#pragma once
#include "small/image.h"
#include "small/port.h"
#include "small/runseq.h"
#include "small/settings.h"

namespace kandip {

struct programstate {
  runsettings rs;
  runstate run;
  imagestate img;
  boardstate brd;
};

extern programstate state;

}  // namespace kandip
