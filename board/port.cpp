// The main board through the LPT registers: register shadows, the serial
// chain (chip data, address low, address high, control byte) clocked in
// step and copied out by one latch strobe, the serial read-back, READY,
// and the named line operations with their settling waits.
#include "board/port.h"

#include "app/edition.h"
#include "app/settings.h"
#include "board/timing.h"
#include "catalog/catalog.h"
#include "platform/ioport.h"
#include "platform/timebase.h"


void setports(uint16_t base) {
  chain.dataport = base;
  chain.statusport = uint16_t(base + 1);
  chain.ctrlport = uint16_t(base + 2);
}

void portout(uint16_t port, uint8_t value) {
  pc::outportb(port, value);
  portpause();
}

void chainclock() {
  portout(chain.dataport, chain.datashadow | datareg::clock);
  portout(chain.dataport, chain.datashadow);
  portout(chain.ctrlport, chain.ctrlshadow | ctrlreg::clock);
  portout(chain.ctrlport, chain.ctrlshadow);
}

void chainlatch() {
  portout(chain.dataport, chain.datashadow | datareg::latch);
  portout(chain.dataport, chain.datashadow);
}

void chainsend() {
  // The outputs change only at the latch, so an unchanged chain needs no
  // transfer.
  if (chain.chaindata == chain.sentdata && chain.chainaddr == chain.sentaddr &&
      chain.ctrlbyte == chain.sentctrl)
    return;
  chainshift();
  chainlatch();
}

void chainshift() {
  // The AT89C55 takes A13 and A14 on the pins where the board puts chain
  // bits 14 and 13.
  uint16_t wire = chain.chainaddr;
  if (dev.swapa13a14) {
    uint16_t b13 = (wire >> 13) & 1;
    uint16_t b14 = (wire >> 14) & 1;
    wire = uint16_t((wire & ~0x6000) | b13 << 14 | b14 << 13);
  }

  chain.sentdata = chain.chaindata;
  chain.sentaddr = chain.chainaddr;
  chain.sentctrl = chain.ctrlbyte;

  const uint8_t addrlow = uint8_t(wire);
  const uint8_t addrhigh = uint8_t(wire >> 8);
  for (uint8_t m = 0x80; m != 0; m >>= 1) {
    // Keep PROG, XT and the driver enable; the three serial inputs.
    uint8_t d = chain.datashadow & datareg::direct;
    if (chain.chaindata & m) d |= datareg::serdata;
    if (addrlow & m) d |= datareg::seraddrlo;
    if (addrhigh & m) d |= datareg::seraddrhi;
    chain.datashadow = d;
    portout(chain.dataport, d);

    // Keep bit 0 and the read-back select; the control bit goes out
    // inverted, the port inverts pin 14 back.
    uint8_t c = chain.ctrlshadow & (ctrlreg::enable | ctrlreg::select);
    if (!(chain.ctrlbyte & m)) c |= ctrlreg::serctrl;
    chain.ctrlshadow = c;
    portout(chain.ctrlport, c);

    chainclock();
  }
  chain.datashadow &= datareg::direct;
  chain.ctrlshadow =
      uint8_t((chain.ctrlshadow & (ctrlreg::enable | ctrlreg::select)) | ctrlreg::serctrl);
  portout(chain.ctrlport, chain.ctrlshadow);
}

void setdata(uint8_t b) {
  chain.chaindata = b;
  chainsend();
}

uint8_t datain() {
  // The select bit loads the read-back register from the chip's data bus;
  // bit 7 shows at once, each clock brings the next. A 0 read is a 1.
  chain.ctrlshadow |= ctrlreg::select;
  portout(chain.ctrlport, chain.ctrlshadow);
  uint8_t result = 0;
  for (uint8_t m = 0x80; m != 0; m >>= 1) {
    uint8_t status = pc::inportb(chain.statusport);
    chainclock();
    if (!(status & statusreg::readback)) result |= m;
  }
  chain.ctrlshadow &= uint8_t(~ctrlreg::select);
  portout(chain.ctrlport, chain.ctrlshadow);
  return result;
}

int readyin() { return (pc::inportb(chain.statusport) & statusreg::ready) ? 0 : 1; }

void ledon() {
  chain.ctrlbyte &= uint8_t(~ctrlbit::led);
  chainsend();
}

void ledoff() {
  chain.ctrlbyte |= ctrlbit::led;
  chainsend();
}

// With --fast only a supply that changed is waited for.
void uccset() {
  const bool wason = chain.ctrlbyte & ctrlbit::ucc;
  chain.ctrlbyte |= ctrlbit::ucc;
  chainsend();
  if (!fasttiming())
    pc::delayms(50);
  else if (!wason)
    pc::delayms(fastwait::supplyms);
}

void uccres() {
  chain.ctrlbyte &= uint8_t(~ctrlbit::ucc);
  chainsend();
  pc::delayms(fasttiming() ? fastwait::supplyoffms : 50);
}

void upp5set() {
  chain.ctrlbyte = uint8_t((chain.ctrlbyte | ctrlbit::upp5) & ~ctrlbit::upp12);
  chainsend();
}

void upp12set() {
  if (dev.upp125)
    chain.chainaddr &= uint16_t(~addrupp12);
  else
    chain.chainaddr |= addrupp12;
  chain.ctrlbyte = uint8_t((chain.ctrlbyte | ctrlbit::upp12) & ~ctrlbit::upp5);
  chainsend();
}

void uppres() {
  chain.ctrlbyte &= uint8_t(~(ctrlbit::upp12 | ctrlbit::upp5));
  chainsend();
  pc::delayms(fasttiming() ? fastwait::uppms : 50);
}

void uppoff() {
  chain.ctrlbyte &= uint8_t(~(ctrlbit::upp12 | ctrlbit::upp5));
  chainsend();
  wait10us(fasttiming() ? fastwait::uppoff : 50);
}

namespace {
uint8_t withmode(int n) {
  return uint8_t((chain.ctrlbyte & ~ctrlbit::mode) | (n & 0x0F) << ctrlbit::modeshift);
}
}  // namespace

void setmode(int n) {
  chain.ctrlbyte = withmode(n);
  chainsend();
}

void shiftmode(int n) {
  chain.ctrlbyte = withmode(n);
  chainshift();
}

// XT and PROG are active low at the register.
void xtset() {
  chain.datashadow &= uint8_t(~datareg::xt);
  portout(chain.dataport, chain.datashadow);
}

void xtres() {
  chain.datashadow |= datareg::xt;
  portout(chain.dataport, chain.datashadow);
}

void progset() {
  chain.datashadow &= uint8_t(~datareg::prog);
  portout(chain.dataport, chain.datashadow);
}

void progres() {
  chain.datashadow |= datareg::prog;
  portout(chain.dataport, chain.datashadow);
}

void dataoutset() {
  chain.datashadow |= datareg::driver;
  portout(chain.dataport, chain.datashadow);
}

void dataoutres() {
  chain.datashadow &= uint8_t(~datareg::driver);
  portout(chain.dataport, chain.datashadow);
}

void uppset() {
  if (dev.upp5v)
    upp5set();
  else
    upp12set();
}

void uppon() {
  uppset();
  wait10us(fasttiming() ? fastwait::uppsetup : 5);
}

void upp5on() {
  upp5set();
  wait10us(fasttiming() ? fastwait::uppfall : 10);
}

void uccuppon() {
  uccset();
  uppset();
  pc::delayms(fasttiming() ? fastwait::uppms : 50);
}

// The EPROM edition's power-up never touches XT, for every row: the line
// is an EPROM's /OE or /E, and it has no /O switch.
void poweron() {
  if constexpr (epromedition) {
    uccset();
    upp5set();
    progset();
    pc::delayms(fasttiming() ? fastwait::uppms : 50);
    return;
  }
  if (rs.xtpowerup) xtset();
  uccset();
  progset();
  upp5set();
  pc::delayms(fasttiming() ? fastwait::uppms : 50);
  if (rs.xtpowerup) xtres();
}

// The safe state: a 12 V Upp comes down through 5 V before it goes off,
// then Ucc. An Upp that is already off stays off: raised to 5 V on a
// socket without supply it would feed the chip through its inputs.
void poweroff() {
  chain.chaindata = 0;
  chain.chainaddr = 0;
  if (chain.ctrlbyte & (ctrlbit::upp12 | ctrlbit::upp5)) upp5set();
  setmode(0);
  progres();
  xtres();
  uppres();
  dataoutres();
  uccres();
  pc::delayms(fasttiming() ? fastwait::supplyoffms : 50);
}
