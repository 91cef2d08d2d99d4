// The console operations: beep and sweep on the speaker, the ESC check
// between operations, the common way out with its "Remove IC" prompt,
// the hardware test's key wait, the break and terminate handlers and the
// Windows check.
#include "app/conops.h"

#include "app/settings.h"
#include "board/port.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/progexit.h"
#include "platform/runkeys.h"
#include "platform/sounds.h"
#include "platform/timebase.h"
#include "platform/winquery.h"

// /Q silences both.
void beep() {
  if (!rs.quiet) pc::beep();
}

void sweep(int count, int low, int high, int upstep, int downstep, int ms) {
  if (!rs.quiet) pc::sweep(count, low, high, upstep, downstep, ms);
}

void esccheck() {
  if (pc::escwaiting()) escstop();
}

void escstop() {
  pc::delayms(10);
  poweroff();
  pc::textattr(pc::blink | pc::lightgray);
  pc::cprintf("\a\n\rTERMINATED\n\r");
  removeexit(rcesc);
}

void removeexit(int code) {
  ledoff();
  pc::textattr(pc::lightgreen);
  pc::cprintf("Remove IC and press space ...");
  beep();
  pc::getch();
  pc::cprintf("\r\n");
  pc::normalcursor();
  pc::textattr(pc::white);
  pc::progexit(code);
}

// ESC leaves the lines as they were, except that a socket under power is
// switched off first: nobody is left to see the chip safely out of it.
// Mode lines count as power: on the 2716 and 2732 adapters M2 switches
// the outside programming supply onto VPP.
int stepkey() {
  int key = pc::getch();
  if (key != pc::esckey) return key;
  if (chain.ctrlbyte & (ctrlbit::ucc | ctrlbit::upp5 | ctrlbit::upp12 | ctrlbit::mode)) poweroff();
  pc::outputs("\a\nTERMINATED\n");
  pc::progexit(rcusage);
}

void breakhandler() {
  pc::textattr(pc::blink | pc::lightred);
  pc::cprintf("\r\nVole, don't press CTRL BREAK !!!    ( Use Escape ! )\r\n");
  pc::textattr(pc::lightgray);
  sweep(5, 100, 3000, 10, 20, 1);
  poweroff();
  removeexit(rcbreak);
}

// SIGTERM or SIGHUP: nobody may be there to answer, so the socket goes
// dead at once and the run ends without a prompt or a sound.
void terminatehandler(int code) {
  poweroff();
  pc::progexit(code);
}

bool windowscheck() {
  uint8_t al = pc::int2f1600();
  return al != 0x00 && al != 0x80;
}
