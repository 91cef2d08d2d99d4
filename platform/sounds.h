// The speaker's two signals every edition gives: the short beep and the
// sweep up and down that a waiting key cuts short.
#pragma once

namespace pc {

void beep();
// count sweeps from low to high Hz in upstep and back in downstep, ms at
// each step; a waiting key ends them and is left for the next key read.
void sweep(int count, int low, int high, int upstep, int downstep, int ms);

}  // namespace pc
