// The small board's logic. Control register (as the program writes it;
// the port inverts pins 1, 14 and 17): C0 P3.2/PROG (the board inverts
// pin 1 back), C1 data latch clock (pin 14), C2 XTAL1 (pin 16), C3
// control latch clock (pin 17); a latch loads when its bit goes from 1 to
// 0, the rising edge at the pin. Control latch: bit 0 read-back nibble
// select, 1 LED (lit at 0), 2 Upp, 3 Ucc, 4 data driver (on at 0), 5-7
// mode lines P3.3, P3.4, and P3.5 with P3.7. Data latch bit 7-k drives
// P1.k. Status: S3 RDY/BSY inverted (0 ready), S4-S7 the selected nibble
// (pin 11 driven inverted, so the register reads it as it is).
#include "sim/smallboard.h"

#include "sim/clock.h"
#include "sim/socket.h"

namespace sim {

namespace {

enum : int { tdata, tctrl, tstatus, tclatch, tdlatch, tucc, tupp, tm1, tm2, tm3, tled,
             tdriver, txt, tprog, tbus, tready, tcount };

uint8_t reversed(uint8_t b) {
  uint8_t r = 0;
  for (int i = 0; i < 8; ++i)
    if (b & (1 << i)) r = static_cast<uint8_t>(r | 0x80 >> i);
  return r;
}

}  // namespace

void smallboard::tracewith(vcdtrace* t, int lpt) {
  trace_ = t;
  scope_ = "lpt" + std::to_string(lpt);
  static constexpr signaldecl sigs[tcount] = {
      {"data_reg", 8}, {"control_reg", 8}, {"status_reg", 8}, {"control_latch", 8},
      {"data_latch", 8}, {"Ucc", 1}, {"Upp", 0}, {"M1", 1}, {"M2", 1}, {"M3", 1},
      {"LED", 1}, {"data_driver", 1}, {"XT", 1}, {"PROG", 1}, {"data_bus", 8}, {"READY", 1}};
  sigbase_ = declaresignals(*t, scope_, sigs);
}

void smallboard::insert(chip* c) {
  chip_ = c;
  if (c) plugin(*c, lines_, trace_, scope_);
}

socketlines smallboard::outputs() const {
  socketlines l;
  if (!live()) return l;
  l.prog = ctrlreg_ & 0x01;
  l.xt = ctrlreg_ & 0x04;
  l.ucc = ctrllatch_ & 0x08;
  // Upp off: RST/VPP follows Ucc through the diode.
  if (ctrllatch_ & 0x04) l.vpp = upp::v12;
  else if (l.ucc) l.vpp = upp::v5;
  const uint8_t m = ctrllatch_ >> 5;
  l.mode = static_cast<uint8_t>(m | (m & 0x04) << 1);
  l.driving = !(ctrllatch_ & 0x10);
  l.data = reversed(datalatch_);
  return l;
}

void smallboard::settle() {
  const socketlines l = outputs();
  if (l == lines_) return;
  lines_ = l;
  if (chip_) chip_->update(l, clock::now());
}

void smallboard::control(uint8_t v) {
  const uint8_t old = ctrlreg_;
  ctrlreg_ = v;
  if (!live()) return;
  const uint8_t fall = old & ~v;
  if (fall & 0x02) datalatch_ = datareg_;
  if (fall & 0x08) ctrllatch_ = datareg_;
  settle();
}

void smallboard::write(uint8_t reg, uint8_t value) {
  if (reg == 0) datareg_ = value;
  else if (reg == 2) control(value);
  if (trace_) trace(clock::now());
}

uint8_t smallboard::bus() {
  return databus(lines_, chip_);                // P1 pulled up
}

uint8_t smallboard::status(bool polled) {
  if (!live()) return 0x7F;                    // every pin floats high
  uint8_t s = 0x07;                            // unused bits read 1
  // RDY/BSY pulled up without a chip.
  if (chip_ && !(polled ? chip_->ready() : chip_->readylevel(clock::now()))) s |= 0x08;
  const uint8_t p1 = noboard_ ? 0xFF : bus();
  s |= static_cast<uint8_t>((ctrllatch_ & 0x01 ? p1 >> 4 : p1 & 0x0F) << 4);
  return s;
}

uint8_t smallboard::read(uint8_t reg) {
  const uint8_t v = reg == 0 ? datareg_ : reg == 1 ? status(true) : ctrlreg_;
  if (trace_) trace(clock::now());
  return v;
}

void smallboard::trace(uint64_t t) {
  vcdtrace& tr = *trace_;
  const int b = sigbase_;
  tr.set(b + tdata, t, datareg_);
  tr.set(b + tctrl, t, ctrlreg_);
  const uint8_t st = status(false);
  if (chip_ && (st & 0x08) == 0) tr.set(b + tready, chip_->readyat(), 1);
  tr.set(b + tstatus, t, st);
  tr.set(b + tclatch, t, ctrllatch_);
  tr.set(b + tdlatch, t, datalatch_);
  tr.set(b + tucc, t, lines_.ucc);
  tr.setreal(b + tupp, t, uppvolts(lines_.vpp));
  for (int i = 0; i < 3; ++i) tr.set(b + tm1 + i, t, lines_.mode >> i & 1);
  tr.set(b + tled, t, ledlit());
  tr.set(b + tdriver, t, lines_.driving);
  tr.set(b + txt, t, lines_.xt);
  tr.set(b + tprog, t, lines_.prog);
  tr.set(b + tbus, t, live() ? bus() : 0xFF);
  tr.set(b + tready, t, (st & 0x08) == 0);
  if (chip_) chip_->trace(tr, t);
}

}  // namespace sim
