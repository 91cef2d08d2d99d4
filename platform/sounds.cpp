// Beep and sweep on the speaker, timed by the millisecond delay.
#include "platform/sounds.h"

#include <cstdint>

#include "platform/keyboard.h"
#include "platform/speaker.h"
#include "platform/timebase.h"

namespace pc {

// Plays tones by setting a pitch, waiting, then setting the next or silence.
void beep() {
  sound(2000);
  delayms(50);
  nosound();
}

void sweep(int count, int low, int high, int upstep, int downstep, int ms) {
  for (int i = 0; i < count; i++) {
    for (int hz = low; hz <= high; hz += upstep) {
      sound(static_cast<unsigned>(hz));
      delayms(static_cast<uint16_t>(ms));
      // The key is only looked at, not read, so the later checks see it too: one step at high
      // still sounds, then both loops end.
      if (kbhit()) break;
    }
    for (int hz = high; hz >= low; hz -= downstep) {
      sound(static_cast<unsigned>(hz));
      delayms(static_cast<uint16_t>(ms));
      if (kbhit()) break;
    }
    if (kbhit()) break;
  }
  nosound();
}

}  // namespace pc
