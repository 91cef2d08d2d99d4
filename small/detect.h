// Finding the small board: /Pn as given, or the search of the BIOS port
// table from LPT4 down to LPT1 with the presence test.
#pragma once

namespace kandip {

void portsearch();

}  // namespace kandip
