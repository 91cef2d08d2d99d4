// The run's shared key rules, on the DOS keyboard and console.
#include "platform/runkeys.h"

#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/timebase.h"

namespace pc {

bool escwaiting() { return kbhit() && getch() == esckey; }

bool nokeycomes(uint64_t since) {
  constexpr uint64_t secondns = 1000000000;
  return inputended() && clockns() - since >= secondns;
}

bool listingkey() {
  if (!kbhit()) return true;
  int key = getch();
  if (key != esckey) key = getch();
  if (key != esckey) return true;
  textattr(lightgray);
  cprintf("\rBreak\r\n");
  return false;
}

}  // namespace pc
