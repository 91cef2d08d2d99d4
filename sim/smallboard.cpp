// The small board's logic, with the register and latch bits named as the
// board's wiring gives them (this model's own names: it checks the
// program's, so it does not share them). A latch loads when its clock bit
// goes from 1 to 0, the rising edge at the pin. Data latch bit 7-k drives
// P1.k. The status register reads the selected nibble as it is (pin 11 is
// driven inverted).
#include "sim/smallboard.h"

#include "sim/clock.h"

namespace sim {

namespace {

// Control register bits as the program writes them (the port inverts
// pins 1, 14 and 17).
namespace creg {
constexpr uint8_t prog = 0x01;         // C0: P3.2/PROG, the board inverts pin 1 back
constexpr uint8_t dataclock = 0x02;    // C1: data latch clock (pin 14)
constexpr uint8_t xtal1 = 0x04;        // C2: XTAL1 (pin 16)
constexpr uint8_t ctrlclock = 0x08;    // C3: control latch clock (pin 17)
}  // namespace creg

// Control latch bits.
namespace clatch {
constexpr uint8_t highnibble = 0x01;   // read back P1.4-P1.7, else P1.0-P1.3
constexpr uint8_t leddark = 0x02;
constexpr uint8_t upp = 0x04;
constexpr uint8_t ucc = 0x08;
constexpr uint8_t driveroff = 0x10;
constexpr int modeshift = 5;           // P3.3, P3.4, and P3.5 with P3.7
}  // namespace clatch

// Status register bits.
namespace sreg {
constexpr uint8_t unused = 0x07;       // read 1
constexpr uint8_t busy = 0x08;         // S3: RDY/BSY inverted
constexpr int nibbleshift = 4;         // S4-S7: the selected nibble
constexpr uint8_t floating = 0x7F;     // an unpowered board: every pin high
}  // namespace sreg

enum : int { tdata, tctrl, tstatus, tclatch, tdlatch, tucc, tupp, tm1, tm2, tm3, tled,
             tdriver, txt, tprog, tbus, tready, tcount };

constexpr signaldecl sigs[tcount] = {
    {"data_reg", 8}, {"control_reg", 8}, {"status_reg", 8}, {"control_latch", 8},
    {"data_latch", 8}, {"Ucc", 1}, {"Upp", 0}, {"M1", 1}, {"M2", 1}, {"M3", 1},
    {"LED", 1}, {"data_driver", 1}, {"XT", 1}, {"PROG", 1}, {"data_bus", 8}, {"READY", 1}};

uint8_t reversed(uint8_t b) {
  uint8_t r = 0;
  for (int i = 0; i < 8; ++i)
    if (b & (1 << i)) r = static_cast<uint8_t>(r | 0x80 >> i);
  return r;
}

}  // namespace

std::span<const signaldecl> smallboard::signals() const { return sigs; }

bool smallboard::ledlit() const { return live() && !(ctrllatch_ & clatch::leddark); }

socketlines smallboard::outputs() const {
  socketlines l;
  if (!live()) return l;
  l.prog = ctrlreg_ & creg::prog;
  l.xt = ctrlreg_ & creg::xtal1;
  l.ucc = ctrllatch_ & clatch::ucc;
  // Upp off: RST/VPP follows Ucc through the diode.
  if (ctrllatch_ & clatch::upp) l.vpp = upp::v12;
  else if (l.ucc) l.vpp = upp::v5;
  const uint8_t m = ctrllatch_ >> clatch::modeshift;
  l.mode = static_cast<uint8_t>(m | (m & 0x04) << 1);
  l.driving = !(ctrllatch_ & clatch::driveroff);
  l.data = reversed(datalatch_);
  return l;
}

void smallboard::control(uint8_t v) {
  const uint8_t old = ctrlreg_;
  ctrlreg_ = v;
  if (!live()) return;
  const uint8_t fall = old & ~v;
  if (fall & creg::dataclock) datalatch_ = datareg_;
  if (fall & creg::ctrlclock) ctrllatch_ = datareg_;
  settle();
}

void smallboard::write(uint8_t reg, uint8_t value) {
  accessat();
  if (reg == 0) datareg_ = value;
  else if (reg == 2) control(value);
  if (trace_) trace(now_);
}

uint8_t smallboard::bus() {
  return databus(lines_, chip_);                // P1 pulled up
}

uint8_t smallboard::status(bool polled) {
  if (!live()) return sreg::floating;
  uint8_t s = sreg::unused;
  // RDY/BSY pulled up without a chip.
  if (chip_ && !(polled ? chip_->ready() : chip_->readylevel(now_))) s |= sreg::busy;
  const uint8_t p1 = noboard_ ? 0xFF : bus();
  const uint8_t nibble = ctrllatch_ & clatch::highnibble ? p1 >> 4 : p1 & 0x0F;
  s |= static_cast<uint8_t>(nibble << sreg::nibbleshift);
  return s;
}

uint8_t smallboard::read(uint8_t reg) {
  accessat();
  const uint8_t v = reg == 0 ? datareg_ : reg == 1 ? status(true) : ctrlreg_;
  if (trace_) trace(now_);
  return v;
}

void smallboard::trace(uint64_t t) {
  vcdtrace& tr = *trace_;
  const int b = sigbase_;
  tr.set(b + tdata, t, datareg_);
  tr.set(b + tctrl, t, ctrlreg_);
  const uint8_t st = status(false);
  if (chip_ && (st & sreg::busy) == 0) tr.set(b + tready, chip_->readyat(), 1);
  else if (chip_ && chip_->busyfrom() < t) tr.set(b + tready, chip_->busyfrom(), 0);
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
  tr.set(b + tready, t, (st & sreg::busy) == 0);
  if (chip_) chip_->trace(tr, t);
}

}  // namespace sim
