// Finding the board: the search of the BIOS port table from LPT4 down to
// LPT1, the loop-back presence test, the port line with the not-found
// stop, the first port and chain state, and the HW error stop.
#include "board/detect.h"

#include "app/conops.h"
#include "app/settings.h"
#include "board/port.h"
#include "platform/bios.h"
#include "platform/console.h"
#include "platform/ioport.h"
#include "platform/machine.h"
#include "platform/outcome.h"
#include "platform/progexit.h"
#include "platform/timebase.h"

// The board ties data bit 3 (pin 5) to Busy (pin 11), which the port reads
// inverted: a present, powered board answers 1 with status bit 7 at 0 and
// 0 with it at 1.
int boardcheck() {
  chain.datashadow = pc::inportb(chain.dataport) | datareg::seraddrhi;
  portout(chain.dataport, chain.datashadow);
  pc::delayms(10);
  if (pc::inportb(chain.statusport) & statusreg::loopback) return 0;
  chain.datashadow &= uint8_t(~datareg::seraddrhi);
  portout(chain.dataport, chain.datashadow);
  pc::delayms(10);
  if (!(pc::inportb(chain.statusport) & statusreg::loopback)) return 0;
  return 1;
}

void portsearch() {
  if (rs.portnumber != 0) {
    // /Pn took its table word as it was read; an empty entry is no port.
    if (rs.portbase == 0) rs.portnumber = 0;
    setports(rs.portbase);
    pc::portchosen(rs.portbase);
    return;
  }
  for (int n = 4; n >= 1; --n) {
    rs.portbase = pc::biosword(uint16_t(0x08 + 2 * (n - 1)));
    if (rs.portbase == 0) continue;
    setports(rs.portbase);
    if (boardcheck()) {
      rs.portnumber = int16_t(n);
      pc::portchosen(rs.portbase);
      return;
    }
  }
  rs.portnumber = 0;
  pc::portchosen(0);
}

void portline() {
  pc::textattr(pc::white);
  pc::cprintf("  Port: LPT%1d  (%03Xh)\n\r", rs.portnumber, rs.portbase);
  if (rs.portnumber != 0) return;
  pc::textattr(pc::lightred);
  pc::cprintf("\a\r\nCann't find LPT port with programmer !  Abort...\r\n");
  pc::resultreason("no LPT port with the programmer");
  pc::noporthint();
  pc::textattr(pc::lightgray);
  pc::progexit(rcusage);
}

// Control bit 0 enables the board's outputs; it goes to 1 only once the
// chain holds a defined value, and stays 1.
void portinit() {
  setports(rs.portbase);
  chain.datashadow = datareg::prog | datareg::xt;   // both inactive, driver off
  portout(chain.dataport, chain.datashadow);
  chain.ctrlshadow = ctrlreg::serctrl;
  portout(chain.ctrlport, chain.ctrlshadow);
  chain.chaindata = 0;
  chain.chainaddr = 0;
  chain.ctrlbyte = ctrlbit::led;                    // dark, everything off, mode 0
  chainsend();
  chain.ctrlshadow |= ctrlreg::enable;
  portout(chain.ctrlport, chain.ctrlshadow);
}

void hwcheck() {
  if (boardcheck()) return;
  pc::textattr(pc::lightred);
  pc::cprintf("\nHW error, check connecting and power supply.\n\r");
  pc::resultreason("the programmer does not answer (HW error)");
  sweep(1, 300, 3000, 100, 100, 10);
  removeexit(rcfile);
}
