// The chip procedures of the small edition. The write and lock strobes
// last 1 ms, over the data sheet's 110 us, as the board always gave them.
#include "small/at89.h"

#include "platform/console.h"
#include "platform/outcome.h"
#include "platform/outcome.h"
#include "platform/runkeys.h"
#include "platform/timebase.h"
#include "small/conops.h"
#include "small/image.h"
#include "small/port.h"

namespace kandip {

namespace {

void progressline(uint16_t counter) { pc::cprintf("\rAddress: %04Xh", counter); }

void nextaddr() {
  xtset();
  xtres();
}

// The chip sets no time limit: only ESC ends a wait for a part that
// never gets ready, or the end of standard input, after which no ESC can
// come.
void waitready() {
  const uint64_t since = pc::clockns();
  while (!readyin()) {
    esccheck();
    if (pc::nokeycomes(since)) {
      pc::resultreason("the chip never reported READY");
      escstop();
    }
  }
}

}  // namespace

void chiperase() {
  poweron();
  setmode(modeerase);
  uppset();
  progres();
  pc::delayms(30);
  progset();
  uppres();
  poweroff();
}

// Upp rises before the strobe and stays until the chip is ready again:
// the write cycle starts when PROG goes back high and needs the 12 V
// throughout.
void writepass(uint16_t n) {
  poweron();
  setmode(modewrite);
  uppset();
  dataoutset();
  for (uint16_t a = 0; a < n; a++) {
    progressline(a);
    dataout(img.imagebuffer[a]);
    uppon();
    progres();
    pc::delayms(1);
    progset();
    waitready();
    uppoff();
    nextaddr();
  }
  pc::cprintf("\r");
  uppres();
  dataoutres();
  poweroff();
}

void readpass(uint16_t n) {
  poweron();
  dataoutres();
  setmode(moderead);
  progset();
  for (uint16_t a = 0; a < n; a++) {
    progressline(a);
    img.readbuffer[a] = datain();
    nextaddr();
  }
  pc::cprintf("\r");
  progres();
  poweroff();
}

// The READY look comes while PROG is still low, when the chip cannot be
// busy yet; the strobe ends after it.
void writelock(int mode) {
  poweron();
  setmode(mode);
  uppset();
  progres();
  pc::delayms(1);
  waitready();
  progset();
  uppres();
  poweroff();
}

signaturebytes readsignature() {
  signaturebytes s;
  poweron();
  dataoutres();
  setmode(modesignature);
  progset();
  for (uint16_t i = 0; i < 3; i++) {
    progressline(i);
    s.b[i] = datain();
    nextaddr();
  }
  pc::cprintf("\rSignature: 0%02Xh 0%02Xh 0%02Xh\r\n", s.b[0], s.b[1], s.b[2]);
  pc::resultdone(pc::resulttext("signature %02Xh %02Xh %02Xh", s.b[0], s.b[1], s.b[2]));
  progres();
  poweroff();
  return s;
}

}  // namespace kandip
