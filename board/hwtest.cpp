// The /H hardware test: each line operation named and done after a key,
// walking ones through the data path and the address, then the read-back
// byte and READY shown live. Plain standard output, no colours. The EPROM
// edition prints its walks without the line numbers and ends at the live
// display, leaving the key that stopped it unread.
#include <cstdio>

#include "app/conops.h"
#include "app/edition.h"
#include "board/detect.h"
#include "board/port.h"
#include "catalog/catalog.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/runkeys.h"
#include "platform/timebase.h"

namespace {

// The test switches every line with no chip procedure behind it: on the
// 2716 and 2732 adapters "setmode 2" puts the outside 25 V onto VPP.
constexpr const char* hwtestwarning =
    "veltro-eprom: the hardware test switches every line, the outside programming "
    "supply included: the socket must be empty\n";

// The operation's name, then the key wait before it is done.
void label(const char* text) {
  pc::outprintf("%s\n", text);
  stepkey();
}

// Supply, programming voltages, XT and PROG one by one.
void supplylines() {
  pc::outprintf("T E S T  !\n");
  label("ledon");
  ledon();
  label("ledoff");
  ledoff();
  label("uccset");
  uccset();
  label("upp5set");
  upp5set();
  label("upp12set");
  dev.upp125 = 0;   // the 12 V level, whatever row is selected
  upp12set();
  label("upp12.5set");
  dev.upp125 = 1;
  upp12set();
  label("uppres");
  dev.upp125 = 0;
  uppres();
  label("uccres");
  uccres();
  label("xtset (INC)");
  xtset();
  label("xtres");
  xtres();
  label("progset");
  progset();
  label("progres");
  progres();
}

// M1 to M4 one at a time, then none.
void modelines() {
  for (int k = 1, n = 1; k <= 4; ++k, n <<= 1) {
    if constexpr (epromedition)
      pc::outprintf("setmode %d\n", n);
    else
      pc::outprintf("setmode %d M%d\n", n, k);
    stepkey();
    setmode(n);
  }
  label("setmode 0");
  setmode(0);
}

// With the driver on, the read-back sees the byte the chain drives.
void datawalk() {
  label("dataoutset");
  dataoutset();
  for (int k = 0; k < 8; ++k) {
    uint8_t b = uint8_t(1 << k);
    setdata(b);
    uint8_t in = datain();
    if constexpr (epromedition)
      pc::outprintf("    Out: %02x  In: %02x\n", b, in);
    else
      pc::outprintf("    Out: %02x  In: %02x   D%d\n", b, in, k);
    stepkey();
  }
  label("dataoutres");
  dataoutres();
}

void addresswalk() {
  chain.chainaddr = 1;
  for (int k = 0; chain.chainaddr != 0; ++k) {
    chainsend();
    if constexpr (epromedition)
      pc::outprintf("    Adr: %04x\n", chain.chainaddr);
    else
      pc::outprintf("    Adr: %04x   A%d\n", chain.chainaddr, k);
    stepkey();
    chain.chainaddr = uint16_t(chain.chainaddr << 1);
  }
}

// Until a key is waiting; the key is not read here, and stays in the
// terminal for whoever reads next. At the end of standard input it stops
// after a second: the next key read gets ESC.
void livedisplay() {
  const uint64_t since = pc::clockns();
  while (!pc::keywaiting() && !pc::nokeycomes(since)) {
    int r = readyin();
    uint8_t d = datain();
    pc::outprintf("\rDATA In: %02x   READY: %1d", d, r);
  }
}

// The lines a 20-pin flash part steps its address counter with.
void flashlines() {
  stepkey();
  label("\nuccset (for FLASH)");
  uccset();
  label("xtset (INC)");
  xtset();
  label("progset");
  progset();
  label("xtres");
  xtres();
  label("progres");
  progres();
  label("uccres");
  uccres();
}

}  // namespace

void hwtest() {
  if constexpr (epromedition) {
    pc::conflush();
    pc::errprintf("%s", hwtestwarning);
  }
  supplylines();
  modelines();
  datawalk();
  addresswalk();
  livedisplay();
  if constexpr (!epromedition) flashlines();
  pc::outprintf("\nEND T E S T  !\n");
}
