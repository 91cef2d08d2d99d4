// The main board's logic. Data register pins: D0 data-side shift clock,
// D1-D3 serial inputs (chip data, address low, address high), D4 data
// driver enable, D5 XT (inverted on the board), D6 latch, D7 PROG
// (inverted). Control register: C0 output enable (pin 1, inverted by the
// port), C1 control-byte serial input (pin 14, inverted by the port), C2
// control-side shift clock (pin 16), C3 read-back load (pin 17, inverted
// by the port). Status: S5 read-back output (board inverts), S6 READY
// (board inverts RDY/BSY), S7 loop-back of D3 (the port inverts pin 11).
// The read-back register shifts in 1s (its serial input is pulled up).
#include "sim/board.h"

#include <string>

#include "sim/clock.h"
#include "sim/socket.h"

namespace sim {

namespace {
// Trace signal offsets from a board's first signal.
enum : int { tdata, tctrl, tstatus, tucc, tupp, tm1, tm2, tm3, tm4, tled, tdriver, txt, tprog,
             tbus, taddr, tready, tcount };
}  // namespace

void board::tracewith(vcdtrace* t, int lpt) {
  trace_ = t;
  scope_ = "lpt" + std::to_string(lpt);
  static constexpr signaldecl sigs[tcount] = {
      {"data_reg", 8}, {"control_reg", 8}, {"status_reg", 8}, {"Ucc", 1}, {"Upp", 0},
      {"M1", 1}, {"M2", 1}, {"M3", 1}, {"M4", 1}, {"LED", 1}, {"data_driver", 1}, {"XT", 1},
      {"PROG", 1}, {"data_bus", 8}, {"address", 16}, {"READY", 1}};
  sigbase_ = declaresignals(*t, scope_, sigs);
}

void board::insert(chip* c) {
  chip_ = c;
  if (c) plugin(*c, lines_, trace_, scope_);
}

socketlines board::outputs() const {
  socketlines l;
  if (!live()) return l;                             // an unpowered board drives nothing
  l.prog = !(datareg_ & 0x80);
  l.xt = !(datareg_ & 0x20);
  if (!enabled()) return l;
  l.ucc = ctrlout_ & 0x01;
  // Latched address bit 15 selects 12 V (1) or 12.5 V (0).
  if (ctrlout_ & 0x02) l.vpp = addrout_ & 0x8000 ? upp::v12 : upp::v125;
  else if (ctrlout_ & 0x04) l.vpp = upp::v5;
  l.mode = (ctrlout_ >> 3) & 0x0F;
  l.addr = addrout_;
  l.driving = datareg_ & 0x10;
  l.data = dataout_;
  return l;
}

void board::settle() {
  const socketlines l = outputs();
  if (l == lines_) return;
  lines_ = l;
  if (chip_) chip_->update(l, clock::now());
}

void board::data(uint8_t v) {
  const uint8_t old = datareg_;
  datareg_ = v;
  if (!live()) return;
  const uint8_t rise = v & ~old;
  if (rise & 0x01) {
    srdata_ = static_cast<uint8_t>(srdata_ << 1 | (v >> 1 & 1));
    sraddrlo_ = static_cast<uint8_t>(sraddrlo_ << 1 | (v >> 2 & 1));
    sraddrhi_ = static_cast<uint8_t>(sraddrhi_ << 1 | (v >> 3 & 1));
    readback_ = static_cast<uint8_t>(readback_ << 1 | 1);
  }
  if (rise & 0x40) {
    dataout_ = srdata_;
    addrout_ = static_cast<uint16_t>(sraddrhi_ << 8 | sraddrlo_);
    ctrlout_ = srctrl_;
    settle();
  } else if ((old ^ v) & 0xB0) {
    settle();
  }
}

void board::control(uint8_t v) {
  const uint8_t old = ctrlreg_;
  ctrlreg_ = v;
  if (!live()) return;
  const uint8_t rise = v & ~old;
  if (rise & 0x04) srctrl_ = static_cast<uint8_t>(srctrl_ << 1 | !(v & 0x02));
  if (rise & 0x08) readback_ = bus();
  if ((old ^ v) & 0x01) settle();
}

void board::write(uint8_t reg, uint8_t value) {
  if (reg == 0) data(value);
  else if (reg == 2) control(value);
  if (trace_) trace(clock::now());
}

uint8_t board::bus() {
  return databus(lines_, chip_);
}

// The trace looks at the status without counting it as the program's poll.
uint8_t board::status(bool polled) {
  if (!live()) return 0x7F;                 // every pin floats high
  uint8_t s = 0x1F;                         // unused bits read 1
  if (!(readback_ & 0x80)) s |= 0x20;
  // RDY/BSY pulled up without a chip.
  if (chip_ && !(polled ? chip_->ready() : chip_->readylevel(clock::now()))) s |= 0x40;
  const bool pin11 = noboard_ || (datareg_ & 0x08);
  if (!pin11) s |= 0x80;
  return s;
}

uint8_t board::read(uint8_t reg) {
  const uint8_t v = reg == 0 ? datareg_ : reg == 1 ? status(true) : ctrlreg_;
  if (trace_) trace(clock::now());
  return v;
}

void board::trace(uint64_t t) {
  vcdtrace& tr = *trace_;
  const int b = sigbase_;
  const bool on = live() && enabled();
  tr.set(b + tdata, t, datareg_);
  tr.set(b + tctrl, t, ctrlreg_);
  const uint8_t st = status(false);
  if (chip_ && (st & 0x40) == 0) tr.set(b + tready, chip_->readyat(), 1);
  tr.set(b + tstatus, t, st);
  tr.set(b + tucc, t, lines_.ucc);
  tr.setreal(b + tupp, t, uppvolts(lines_.vpp));
  for (int i = 0; i < 4; ++i) tr.set(b + tm1 + i, t, lines_.mode >> i & 1);
  tr.set(b + tled, t, ledlit());
  tr.set(b + tdriver, t, lines_.driving);
  tr.set(b + txt, t, lines_.xt);
  tr.set(b + tprog, t, lines_.prog);
  tr.set(b + tbus, t, live() ? bus() : 0xFF);
  if (on) tr.set(b + taddr, t, lines_.addr);
  else tr.setz(b + taddr, t);
  tr.set(b + tready, t, (st & 0x40) == 0);
  if (chip_) chip_->trace(tr, t);
}

}  // namespace sim
