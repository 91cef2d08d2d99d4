// Beep and sweep on the speaker, the ESC check, the remove prompt that
// ends a failed run, and what Ctrl-C, SIGTERM and SIGHUP do: the socket
// goes dead at once and the run ends without a prompt.
#include "small/conops.h"

#include <csignal>

#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/progexit.h"
#include "platform/speaker.h"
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

void beep() {
  pc::sound(2000);
  pc::delayms(50);
  pc::nosound();
}

// A waiting key cuts the sweep short and is left for the next key read.
void sweep(int count, int low, int high, int upstep, int downstep, int ms) {
  for (int i = 0; i < count; i++) {
    for (int hz = low; hz <= high; hz += upstep) {
      pc::sound(static_cast<unsigned>(hz));
      pc::delayms(static_cast<uint16_t>(ms));
      if (pc::kbhit()) break;
    }
    for (int hz = high; hz >= low; hz -= downstep) {
      pc::sound(static_cast<unsigned>(hz));
      pc::delayms(static_cast<uint16_t>(ms));
      if (pc::kbhit()) break;
    }
    if (pc::kbhit()) break;
  }
  pc::nosound();
}

void esccheck() {
  if (!pc::kbhit()) return;
  if (pc::getch() != pc::esckey) return;
  escstop();
}

void escstop() {
  pc::delayms(10);
  poweroff();
  pc::textattr(pc::blink | pc::lightgray);
  pc::cprintf("\a\n\rTERMINATED\n\r");
  removeexit(rcesc);
}

bool nokeycomes(uint64_t since) {
  constexpr uint64_t secondns = 1000000000;
  return pc::inputended() && pc::clockns() - since >= secondns;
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

void terminatehandler(int signo) {
  socketoff();
  pc::progexit(128 + signo);
}

}  // namespace kandip
