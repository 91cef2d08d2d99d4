// The /H hardware test: each line operation named and done after a key,
// walking ones through the data path and the address, then the read-back
// byte and READY shown live. Plain standard output, no colours.
#include "app/conops.h"
#include "board/detect.h"
#include "board/port.h"
#include "catalog/catalog.h"
#include "platform/console.h"
#include "platform/keyboard.h"

namespace {

// The operation's name, then the key wait before it is done.
void label(const char* text) {
  pc::outprintf("%s\n", text);
  stepkey();
}

}  // namespace

void hwtest() {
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

  for (int k = 1, n = 1; k <= 4; ++k, n <<= 1) {
    pc::outprintf("setmode %d M%d\n", n, k);
    stepkey();
    setmode(n);
  }
  label("setmode 0");
  setmode(0);
  label("dataoutset");
  dataoutset();

  // With the driver on, the read-back sees the byte the chain drives.
  for (int k = 0; k < 8; ++k) {
    uint8_t b = uint8_t(1 << k);
    setdata(b);
    uint8_t in = datain();
    pc::outprintf("    Out: %02x  In: %02x   D%d\n", b, in, k);
    stepkey();
  }
  label("dataoutres");
  dataoutres();

  chain.chainaddr = 1;
  for (int k = 0; chain.chainaddr != 0; ++k) {
    chainsend();
    pc::outprintf("    Adr: %04x   A%d\n", chain.chainaddr, k);
    stepkey();
    chain.chainaddr = uint16_t(chain.chainaddr << 1);
  }

  while (!pc::kbhit()) {
    int r = readyin();
    uint8_t d = datain();
    pc::outprintf("\rDATA In: %02x   READY: %1d", d, r);
  }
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
  pc::outprintf("\nEND T E S T  !\n");
}
