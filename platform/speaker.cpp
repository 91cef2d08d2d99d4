// The PC speaker. On the simulator the tones go to its log; on the real
// PC to the pcspkr input device, or to the console's KIOCSOUND, whichever
// opens first; with neither the speaker is silent. Never an error.
#include "platform/speaker.h"

#include <fcntl.h>
#include <linux/input.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/hostpc.h"

namespace pc {

namespace {

constexpr const char* pcspkr = "/dev/input/by-path/platform-pcspkr-event-spkr";
constexpr unsigned long pitclock = 1193182;

enum class speakerway { unknown, evdev, console, silent };

speakerway way = speakerway::unknown;
int speakerfd = -1;

void openspeaker() {
  speakerfd = open(pcspkr, O_WRONLY | O_CLOEXEC);
  if (speakerfd >= 0) {
    way = speakerway::evdev;
    return;
  }
  speakerfd = open("/dev/tty", O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (speakerfd >= 0 && ioctl(speakerfd, KIOCSOUND, 0) == 0) {
    way = speakerway::console;
    return;
  }
  if (speakerfd >= 0) close(speakerfd);
  speakerfd = -1;
  way = speakerway::silent;
}

void hosttone(unsigned hz) {
  if (way == speakerway::unknown) openspeaker();
  if (way == speakerway::evdev) {
    input_event ev[2]{};
    ev[0].type = EV_SND;
    ev[0].code = SND_TONE;
    ev[0].value = static_cast<int>(hz);
    ev[1].type = EV_SYN;
    ev[1].code = SYN_REPORT;
    if (write(speakerfd, ev, sizeof ev) < 0) way = speakerway::silent;
  } else if (way == speakerway::console) {
    const unsigned long divisor = hz ? pitclock / hz : 0;
    ioctl(speakerfd, KIOCSOUND, divisor);
  }
}

}  // namespace

void sound(unsigned hz) {
  if (host.simulator) sim::tone(hz);
  else hosttone(hz);
}

void nosound() {
  if (host.simulator) sim::notone();
  else if (way != speakerway::unknown) hosttone(0);
}

}  // namespace pc
