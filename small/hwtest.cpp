// The /T hardware test: each line operation named and done after any key,
// a walking one through the data latch and back through the nibble
// read-back, then the read-back byte and READY shown live. Plain standard
// output, no colours; ESC is a key like any other here.
#include "small/hwtest.h"

#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/runkeys.h"
#include "platform/timebase.h"
#include "small/conops.h"
#include "small/port.h"

namespace kandip {

namespace {

void label(const char* text) {
  pc::outprintf("%s\n", text);
  pc::getch();
}

}  // namespace

void hwtest() {
  pc::outputs("T E S T  !\n");
  label("ledon");
  ledon();
  label("ledoff");
  ledoff();
  label("uccset");
  uccset();
  label("rstset");
  rstset();
  label("rstres");
  rstres();
  label("uppset");
  uppset();
  label("uppres");
  uppres();
  label("uccres");
  uccres();
  label("xtset");
  xtset();
  label("xtres");
  xtres();
  label("progset");
  progset();
  label("progres");
  progres();
  for (int n = 1; n <= 4; n <<= 1) {
    pc::outprintf("setmode %d\n", n);
    pc::getch();
    setmode(n);
  }
  label("setmode 0");
  setmode(0);
  label("dataoutset");
  dataoutset();
  for (int k = 0; k < 8; k++) {
    uint8_t b = static_cast<uint8_t>(1 << k);
    dataout(b);
    pc::outprintf("    Out: %02x  In: %02x\n", b, datain());
    pc::getch();
  }
  label("dataoutres");
  dataoutres();
  // The key that ends the display stays in the terminal for whoever reads
  // next. At the end of standard input it stops after a second.
  const uint64_t since = pc::clockns();
  while (!pc::keywaiting() && !pc::nokeycomes(since)) {
    int r = readyin();
    uint8_t d = datain();
    pc::outprintf("\rDATA In: %02x   READY: %1d", d, r);
  }
  pc::outputs("\nEND T E S T  !");
}

}  // namespace kandip
