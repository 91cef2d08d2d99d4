// Beep and sweep on the speaker, the ESC check, the remove prompt that
// ends a failed run, and what Ctrl-C, SIGTERM and SIGHUP do: the socket
// goes dead at once and the run ends without a prompt.
#include "small/conops.h"

#include <csignal>

#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/progexit.h"
#include "platform/runkeys.h"
#include "platform/sounds.h"
#include "platform/timebase.h"
#include "small/port.h"
#include "small/settings.h"

namespace kandip {

namespace {

// Once a port has been chosen or tried, the latches may hold a powered
// socket.
void socketoff() {
  if (brd.dataport != 0) poweroff();
}

}  // namespace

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

// The LED is lit again when the program ends.
void removeexit(int code) {
  ledoff();
  pc::textattr(pc::lightgreen);
  pc::cprintf("Remove IC and press space ...");
  beep();
  pc::getch();
  ledon();
  pc::textattr(pc::white);
  pc::cprintf("\r\n");
  pc::progexit(code);
}

void breakhandler() {
  socketoff();
  pc::progexit(128 + SIGINT);
}

void terminatehandler(int code) {
  socketoff();
  pc::progexit(code);
}

}  // namespace kandip
