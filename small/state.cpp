// The one instance of the small edition's state, and its short names.
#include "small/state.h"

namespace kandip {

programstate state;

runsettings& rs = state.rs;
runstate& run = state.run;
imagestate& img = state.img;
boardstate& brd = state.brd;

}  // namespace kandip
