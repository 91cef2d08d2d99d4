// The port search: with /Pn the table word is taken untested (0 is no
// port); without it the first of LPT4, LPT3, LPT2, LPT1 on which the
// presence test passes.
#include "small/detect.h"

#include "platform/bios.h"
#include "small/port.h"
#include "small/settings.h"

namespace kandip {

void portsearch() {
  if (rs.portnumber != 0) {
    if (rs.portbase == 0) rs.portnumber = 0;
    setports(rs.portbase);
    pc::portchosen(rs.portbase);
    return;
  }
  for (int n = 4; n >= 1; --n) {
    rs.portbase = pc::biosword(static_cast<uint16_t>(0x08 + 2 * (n - 1)));
    if (rs.portbase == 0) continue;
    setports(rs.portbase);
    if (looptest()) {
      rs.portnumber = static_cast<int16_t>(n);
      pc::portchosen(rs.portbase);
      return;
    }
  }
  rs.portnumber = 0;
  pc::portchosen(0);
}

}  // namespace kandip
