// The main board's logic, with the register and latch bits named as the
// board's wiring gives them (this model's own names: it checks the
// program's, so it does not share them).
// The read-back register shifts in 1s (its serial input is pulled up).
#include "sim/mainboard.h"

#include "sim/clock.h"

namespace sim {

namespace {

// Data register pins.
namespace dreg {
constexpr uint8_t shiftclock = 0x01;   // D0: data-side shift clock
constexpr uint8_t serdata = 0x02;      // D1: serial chip data
constexpr uint8_t seraddrlo = 0x04;    // D2: serial address low
constexpr uint8_t seraddrhi = 0x08;    // D3: serial address high, looped back to pin 11
constexpr uint8_t driver = 0x10;       // D4: data driver enable
constexpr uint8_t xtlow = 0x20;        // D5: XT, inverted on the board
constexpr uint8_t latch = 0x40;        // D6: chain latch
constexpr uint8_t proglow = 0x80;      // D7: PROG, inverted on the board
}  // namespace dreg

// Control register bits as the program writes them.
namespace creg {
constexpr uint8_t enable = 0x01;       // C0: output enable (pin 1, inverted by the port)
constexpr uint8_t serctrl = 0x02;      // C1: control-byte serial input (pin 14, inverted)
constexpr uint8_t shiftclock = 0x04;   // C2: control-side shift clock (pin 16)
constexpr uint8_t loadback = 0x08;     // C3: read-back load (pin 17, inverted)
}  // namespace creg

// Status register bits.
namespace sreg {
constexpr uint8_t unused = 0x1F;       // read 1
constexpr uint8_t readback = 0x20;     // S5: read-back output, inverted by the board
constexpr uint8_t busy = 0x40;         // S6: RDY/BSY, inverted by the board
constexpr uint8_t loopback = 0x80;     // S7: pin 11 (D3 looped back), inverted by the port
constexpr uint8_t floating = 0x7F;     // an unpowered board: every pin high
}  // namespace sreg

// The control byte's latched outputs.
namespace latched {
constexpr uint8_t ucc = 0x01;
constexpr uint8_t upphigh = 0x02;      // 12 V or 12.5 V, by address bit 15
constexpr uint8_t upp5 = 0x04;
constexpr int modeshift = 3;           // M1..M4 in bits 3-6
constexpr uint8_t leddark = 0x80;
}  // namespace latched

constexpr uint16_t upp12select = 0x8000;   // latched address bit 15: 12 V at 1

// Trace signal offsets from a board's first signal.
enum : int { tdata, tctrl, tstatus, tucc, tupp, tm1, tm2, tm3, tm4, tled, tdriver, txt, tprog,
             tbus, taddr, tready, tcount };

constexpr signaldecl sigs[tcount] = {
    {"data_reg", 8}, {"control_reg", 8}, {"status_reg", 8}, {"Ucc", 1}, {"Upp", 0},
    {"M1", 1}, {"M2", 1}, {"M3", 1}, {"M4", 1}, {"LED", 1}, {"data_driver", 1}, {"XT", 1},
    {"PROG", 1}, {"data_bus", 8}, {"address", 16}, {"READY", 1}};

}  // namespace

std::span<const signaldecl> mainboard::signals() const { return sigs; }

bool mainboard::enabled() const { return ctrlreg_ & creg::enable; }

bool mainboard::ledlit() const { return live() && enabled() && !(ctrlout_ & latched::leddark); }

socketlines mainboard::outputs() const {
  socketlines l;
  if (!live()) return l;                             // an unpowered board drives nothing
  l.prog = !(datareg_ & dreg::proglow);
  l.xt = !(datareg_ & dreg::xtlow);
  if (!enabled()) return l;
  l.ucc = ctrlout_ & latched::ucc;
  if (ctrlout_ & latched::upphigh) l.vpp = addrout_ & upp12select ? upp::v12 : upp::v125;
  else if (ctrlout_ & latched::upp5) l.vpp = upp::v5;
  l.mode = (ctrlout_ >> latched::modeshift) & 0x0F;
  l.addr = addrout_;
  l.driving = datareg_ & dreg::driver;
  l.data = dataout_;
  return l;
}

void mainboard::data(uint8_t v) {
  const uint8_t old = datareg_;
  datareg_ = v;
  if (!live()) return;
  const uint8_t rise = v & ~old;
  if (rise & dreg::shiftclock) {
    srdata_ = static_cast<uint8_t>(srdata_ << 1 | ((v & dreg::serdata) != 0));
    sraddrlo_ = static_cast<uint8_t>(sraddrlo_ << 1 | ((v & dreg::seraddrlo) != 0));
    sraddrhi_ = static_cast<uint8_t>(sraddrhi_ << 1 | ((v & dreg::seraddrhi) != 0));
    readback_ = static_cast<uint8_t>(readback_ << 1 | 1);
  }
  if (rise & dreg::latch) {
    dataout_ = srdata_;
    addrout_ = static_cast<uint16_t>(sraddrhi_ << 8 | sraddrlo_);
    ctrlout_ = srctrl_;
    settle();
  } else if ((old ^ v) & (dreg::proglow | dreg::xtlow | dreg::driver)) {
    settle();
  }
}

void mainboard::control(uint8_t v) {
  const uint8_t old = ctrlreg_;
  ctrlreg_ = v;
  if (!live()) return;
  const uint8_t rise = v & ~old;
  if (rise & creg::shiftclock) srctrl_ = static_cast<uint8_t>(srctrl_ << 1 | !(v & creg::serctrl));
  if (rise & creg::loadback) readback_ = bus();
  if ((old ^ v) & creg::enable) settle();
}

void mainboard::write(uint8_t reg, uint8_t value) {
  accessat();
  if (reg == 0) data(value);
  else if (reg == 2) control(value);
  if (trace_) trace(now_);
}

uint8_t mainboard::bus() {
  return databus(lines_, chip_);
}

// The trace looks at the status without counting it as the program's poll.
uint8_t mainboard::status(bool polled) {
  if (!live()) return sreg::floating;
  uint8_t s = sreg::unused;
  if (!(readback_ & 0x80)) s |= sreg::readback;
  // RDY/BSY pulled up without a chip.
  if (chip_ && !(polled ? chip_->ready() : chip_->readylevel(now_))) s |= sreg::busy;
  const bool pin11 = noboard_ || (datareg_ & dreg::seraddrhi);
  if (!pin11) s |= sreg::loopback;
  return s;
}

uint8_t mainboard::read(uint8_t reg) {
  accessat();
  const uint8_t v = reg == 0 ? datareg_ : reg == 1 ? status(true) : ctrlreg_;
  if (trace_) trace(now_);
  return v;
}

void mainboard::trace(uint64_t t) {
  vcdtrace& tr = *trace_;
  const int b = sigbase_;
  const bool on = live() && enabled();
  tr.set(b + tdata, t, datareg_);
  tr.set(b + tctrl, t, ctrlreg_);
  const uint8_t st = status(false);
  if (chip_ && (st & sreg::busy) == 0) tr.set(b + tready, chip_->readyat(), 1);
  else if (chip_ && chip_->busyfrom() < t) tr.set(b + tready, chip_->busyfrom(), 0);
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
  tr.set(b + tready, t, (st & sreg::busy) == 0);
  if (chip_) chip_->trace(tr, t);
}

}  // namespace sim
