// The AT89C procedures of both families in parallel programming mode:
// address step, strobe, READY wait, byte program and read, the write and
// read passes, chip erase, lock bits and the signature. The 20-pin parts
// count addresses inside the chip (reset at power-up, stepped by XT) and
// are strobed on PROG; the 40-pin parts take the address from the chain
// and are strobed on XT (ALE/PROG).
#include "devices/at89.h"

#include "app/conops.h"
#include "app/settings.h"
#include "board/port.h"
#include "board/timing.h"
#include "catalog/catalog.h"
#include "image/image.h"
#include "platform/console.h"
#include "platform/outcome.h"
#include "platform/runkeys.h"
#include "platform/timebase.h"


namespace {

// Mode codes on M1 (bit 0) to M4 (bit 3).
constexpr int modesignature = 0;
constexpr int modeerase = 1;
constexpr int modelock2 = 3;
constexpr int modelock3 = 5;   // 40-pin: P2.6 high, P2.7 low, P3.6 high, P3.7 low
constexpr int moderead = 12;
constexpr int modewrite = 14;
constexpr int modelock1 = 15;

void progressline(uint16_t address) { pc::cprintf("\rAddress: %04Xh", address); }

// The erase keeps its 30 ms with --fast: the data sheets' 10 ms is a
// length, not a window, and the margin costs one pulse a cycle.
void strobewait(bool longpulse) {
  if (longpulse)
    pc::delayms(30);
  else
    wait10us(fasttiming() ? fastwait::strobe : 10);
}

}  // namespace

// With --fast no port pause spaces the two writes: the pulse gets its
// own wait.
void nextaddr() {
  xtset();
  if (fasttiming()) pc::delayus(fastwait::xtalus);
  xtres();
}

void strobe(bool longpulse) {
  switch (devicefamily()) {
    case family::pin20:
      progres();
      strobewait(longpulse);
      progset();
      return;
    case family::pin40:
      xtres();
      strobewait(longpulse);
      xtset();
      return;
    case family::eprom:
      return;
  }
}

// The chip needs no time limit: only ESC ends a wait for a part that
// never gets ready, or the end of standard input, after which no ESC can
// come. The first look comes 1 ms after the strobe; with --fast once the
// chip has had time to report busy.
void waitready() {
  if (fasttiming())
    pc::delayus(fastwait::busyus);
  else
    pc::delayms(1);
  const uint64_t since = pc::clockns();
  while (!readyin()) {
    esccheck();
    if (pc::nokeycomes(since)) {
      pc::resultreason("the chip never reported READY");
      escstop();
    }
  }
}

// Upp rises 50 us before the strobe and falls back to 5 V once the chip
// is ready again.
void progbyte(uint16_t address, uint8_t value) {
  const bool counted = is20pin();   // the part steps its own address
  if (!counted) chain.chainaddr = address;
  setdata(value);
  uppon();
  strobe(false);
  waitready();
  upp5on();
  if (counted) nextaddr();
}

uint8_t readbyte(uint16_t address) {
  uint8_t b = 0xFF;
  switch (devicefamily()) {
    case family::pin20:
      b = datain();
      nextaddr();
      return b;
    case family::pin40:
      chain.chainaddr = address;
      chainsend();
      if (fasttiming()) wait10us(fastwait::addrsettle);
      return datain();
    case family::eprom:
      return b;
  }
  return b;
}

// Each procedure branches on the family; an EPROM row gets none of them.
void writepass() {
  uint16_t n = rs.forceall ? dev.devicesize : img.datalength;
  switch (devicefamily()) {
    case family::pin20:
      poweron();
      setmode(modewrite);
      uccuppon();
      dataoutset();
      for (uint16_t a = 0; a < n; ++a) {
        progressline(a);
        progbyte(a, img.imagebuffer[a]);
      }
      pc::cprintf("\r");
      dataoutres();
      poweroff();
      return;
    case family::pin40:
      poweron();
      setmode(modewrite);
      xtset();
      dataoutset();
      uccuppon();
      for (uint16_t a = 0; a < n; ++a) {
        chain.chainaddr = a;
        progressline(a);
        progbyte(a, img.imagebuffer[a]);
      }
      pc::cprintf("\r");
      uppres();
      dataoutres();
      poweroff();
      return;
    case family::eprom:
      return;
  }
}

void readpass() {
  uint16_t n = (rs.forceall || rs.doread) ? dev.devicesize : img.datalength;
  switch (devicefamily()) {
    case family::pin20:
      poweron();
      dataoutres();
      setmode(moderead);
      progset();
      for (uint16_t a = 0; a < n; ++a) {
        progressline(a);
        img.readbuffer[a] = readbyte(a);
      }
      pc::cprintf("\r");
      progres();
      poweroff();
      return;
    case family::pin40:
      poweron();
      dataoutres();
      setmode(moderead);
      progset();
      xtset();
      // The address is out before the progress line; the byte is sampled after.
      for (uint16_t a = 0; a < n; ++a) {
        chain.chainaddr = a;
        chainsend();
        progressline(a);
        img.readbuffer[a] = datain();
      }
      pc::cprintf("\r");
      xtres();
      progres();
      poweroff();
      return;
    case family::eprom:
      return;
  }
}

// No READY wait and no blank check: the 30 ms strobe is the whole erase.
// No READY wait follows the erase strobe: with --fast, and so without
// the port pauses of the chain send, Upp is held on its own before
// poweroff takes it down.
void chiperase() {
  switch (devicefamily()) {
    case family::pin20:
      poweron();
      setmode(modeerase);
      uccuppon();
      strobe(true);
      if (fasttiming()) wait10us(fastwait::upphold);
      poweroff();
      return;
    case family::pin40:
      poweron();
      setmode(modeerase);
      xtset();
      uccuppon();
      strobe(true);
      if (fasttiming()) wait10us(fastwait::upphold);
      poweroff();
      return;
    case family::eprom:
      return;
  }
}

void writelock(int n) {
  switch (devicefamily()) {
    case family::pin20:
      poweron();
      if (n == 3) {
        poweroff();
        pc::cprintf("\r\n\aError: cannot write bit lock 3\r\n");
        return;
      }
      setmode(n == 1 ? modelock1 : modelock2);
      uccuppon();
      strobe(false);
      waitready();
      poweroff();
      return;
    case family::pin40:
      poweron();
      setmode(n == 1 ? modelock1 : n == 2 ? modelock2 : modelock3);
      xtset();
      uccuppon();
      strobe(false);
      waitready();
      poweroff();
      return;
    case family::eprom:
      return;
  }
}

void readsignature() {
  uint32_t b[3] = {};
  switch (devicefamily()) {
    case family::pin20:
      poweron();
      dataoutres();
      setmode(modesignature);
      progset();
      for (int i = 0; i < 3; ++i) b[i] = readbyte(uint16_t(i));
      progres();
      break;
    case family::pin40:
      poweron();
      dataoutres();
      setmode(modesignature);
      progset();
      xtset();
      for (int i = 0; i < 3; ++i) b[i] = readbyte(uint16_t(0x30 + i));
      xtres();
      progres();
      break;
    case family::eprom:
      return;
  }
  poweroff();
  chip.devicesig = b[0] << 16 | b[1] << 8 | b[2];
}
