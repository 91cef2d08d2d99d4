// The AT89C chip model. Pin wiring of the board's lines by family:
//   20-pin: RST/VPP = Upp, P3.2/PROG = PROG line, XTAL1 = XT line,
//           P3.3 P3.4 P3.5 P3.7 = M1..M4, P1 = data, RDY/BSY on P3.1.
//   40-pin: EA/VPP = Upp, RST = PROG line, ALE/PROG = XT line,
//           P2.6 P2.7 P3.6 P3.7 = M1..M4, P0 = data, A0-A12 = chain
//           bits 0-12 on P1 and P2.0-P2.4, P2.5 = chain bit 13,
//           P3.0 = chain bit 14, RDY/BSY on P3.4.
// A locked read (lock bits 1 and 2) gives FFh. An unpowered chip drives
// nothing, ignores its inputs and leaves RDY/BSY to the board's pull-up.
#include "sim/at89.h"

#include <algorithm>

#include "sim/breaches.h"
#include "sim/clock.h"
#include "sim/report.h"
#include "sim/trace.h"

namespace sim {

namespace {

constexpr uint64_t us = 1000;
constexpr uint64_t ms = 1000000;

constexpr uint8_t modesig = 0, modeerase = 1, modelock2 = 3, modelock3 = 5, moderead = 12,
                  modewrite = 14, modelock1 = 15;

double inus(uint64_t ns) { return static_cast<double>(ns) / 1000.0; }

const char* volts(upp v) {
  switch (v) {
    case upp::off: return "off";
    case upp::v5: return "5 V";
    case upp::v12: return "12 V";
    case upp::v125: return "12.5 V";
  }
  return "?";
}

}  // namespace

at89::at89(const part& p, chipstate& state, const faults& f)
    : part_(p), state_(state), faults_(f), stuck_(stuckbits(f, p.size)) {
  if (f.weak > 1) strobes_.assign(p.size, 0);
}

uint16_t at89::mapaddress(uint16_t chain) const {
  // P2.5 carries chain bit 13 and P3.0 chain bit 14; the AT89C55 takes
  // A14 on P2.5 and A13 on P3.0.
  uint16_t a = chain & 0x1FFF;
  if (chain & 0x4000) a |= 0x2000;
  if (chain & 0x2000) a |= 0x4000;
  return a & part_.addrmask;
}

uint16_t at89::address() const {
  return part_.pins20 ? counter_ : mapaddress(lines_.addr);
}

bool at89::rst() const {
  return part_.pins20 ? lines_.vpp != upp::off : lines_.prog;
}

bool at89::busyat(uint64_t t) {
  if (busy_ && !faults_.neverready && t >= busyuntil_) busy_ = false;
  return busy_;
}

// Also keeps the time the programs spend polling a busy chip: from the
// first read that finds it busy to the end of its write cycle.
bool at89::ready() {
  if (!busy_ && !polled_) return true;
  const uint64_t t = clock::now();
  if (busy_ && !busyshows(t)) {
    if (!earlylook_)
      breaches().error(t, "READY read before BUSY could show: %.1f us after %s high, BUSY shows "
                       "up to %.0f us after it",
                       inus(t - strobeend_), strobename(), inus(busydelay40));
    earlylook_ = true;
    return true;
  }
  if (busyat(t)) {
    ++busypolls_;
    if (!polled_) {
      polled_ = true;
      polledat_ = t;
    }
    return false;
  }
  if (polled_ && busyuntil_ > polledat_) readywait_ += busyuntil_ - polledat_;
  polled_ = false;
  return true;
}

at89::op at89::writeop() const {
  switch (lines_.mode) {
    case modewrite: return op::byte;
    case modelock1: return op::lock1;
    case modelock2: return op::lock2;
    case modelock3: return part_.pins20 ? op::none : op::lock3;
    case modeerase: return op::erase;
    default: return op::none;
  }
}

bool at89::outputson() const {
  if (!lines_.ucc || (lines_.mode != moderead && lines_.mode != modesig)) return false;
  if (part_.pins20) return lines_.vpp != upp::off && lines_.prog;   // RST H, P3.2 H
  return lines_.prog && lines_.xt && lines_.vpp != upp::off;        // RST H, ALE H, EA H
}

uint8_t at89::cell(uint16_t a) const {
  if (a >= part_.size) return 0xFF;
  return state_.mem()[a] | (stuck_.empty() ? 0 : stuck_[a]);
}

uint8_t at89::output() {
  const uint16_t a = address();
  if (lines_.mode == modesig) {
    const auto& sig = faults_.othersig ? faults_.sig : part_.sig;
    const uint16_t base = part_.pins20 ? 0 : 0x30;
    return a >= base && a < base + 3 ? sig[a - base] : 0xFF;
  }
  if (busy_ && a == lastaddr_ && busyat(clock::now()))
    return lastdata_ ^ 0x80;   // data polling
  const auto& lk = state_.locks();
  return lk[0] && lk[1] ? 0xFF : cell(a);
}

bool at89::proglevel(uint64_t t) {
  if (part_.prog5v) {
    if (lines_.vpp == upp::v5) return true;
    if (lines_.vpp == upp::v12 || lines_.vpp == upp::v125) {
      breaches().warning(t, "Upp at %s on a 5 V-programming part", volts(lines_.vpp));
      return true;
    }
  } else if (lines_.vpp == upp::v12 || lines_.vpp == upp::v125) {
    return true;
  }
  breaches().error(t, "%s pulse in a programming mode with Upp %s: nothing programmed",
                   strobename(), volts(lines_.vpp));
  return false;
}

void at89::startstrobe(uint64_t t) {
  if (!part_.pins20 && !lines_.prog) return;   // 40-pin parts program with RST high
  const op o = writeop();
  if (o == op::none) return;
  if (!proglevel(t)) return;
  if (busyat(t)) {
    breaches().error(t, "%s pulse while busy: ignored", strobename());
    return;
  }
  if (t - uppat_ < 10 * us)
    breaches().warning(t, "Upp set-up of %.1f us before %s low, under 10 us", inus(t - uppat_),
                       strobename());
  if (o == op::byte && t - dataat_ < 1 * us)
    breaches().warning(t, "data set-up of %.1f us before %s low, under 1 us", inus(t - dataat_),
                       strobename());
  strobe_ = true;
  strobeop_ = o;
  strobeat_ = t;
  strobeaddr_ = address();
  strobedata_ = busdata();
}

void at89::abortstrobe(uint64_t t, const char* what) {
  if (strobeop_ == op::byte)
    breaches().error(t, "%s during %s pulse: byte %04Xh not programmed", what, strobename(),
                     strobeaddr_);
  else
    breaches().error(t, "%s during %s pulse: nothing programmed", what, strobename());
  strobe_ = false;
}

void at89::endstrobe(uint64_t t) {
  strobe_ = false;
  strobed_ = true;
  strobeend_ = t;
  const uint64_t w = t - strobeat_;
  if (strobeop_ == op::erase) {
    if (w < 10 * ms) {
      breaches().error(t, "erase pulse of %.3f ms, under 10 ms: chip not erased",
                       static_cast<double>(w) / 1e6);
      return;
    }
    state_.erase();
    return;
  }
  if (w < 1 * us) {
    if (strobeop_ == op::byte)
      breaches().error(t, "%s pulse of %.1f us, under 1 us: byte %04Xh not programmed",
                       strobename(), inus(w), strobeaddr_);
    else
      breaches().error(t, "%s pulse of %.1f us, under 1 us: lock bit not programmed",
                       strobename(), inus(w));
    return;
  }
  if (w > 110 * us)
    breaches().warning(t, "%s pulse of %.1f us, over 110 us", strobename(), inus(w));
  if (strobeop_ == op::byte) {
    program(strobeaddr_, strobedata_);
  } else {
    auto lk = state_.locks();
    lk[strobeop_ == op::lock1 ? 0 : strobeop_ == op::lock2 ? 1 : 2] = true;
    state_.setlocks(lk);
  }
  busy_ = true;
  polled_ = false;
  busyfrom_ = part_.pins20 ? t : t + busydelay40;
  earlylook_ = false;
  busyuntil_ = t + writecycle;
  lastaddr_ = strobeaddr_;
  lastdata_ = strobedata_;
}

void at89::program(uint16_t a, uint8_t d) {
  if (a >= part_.size || state_.locks()[0]) return;
  // A weak cell takes only after enough strobes; its count outlives an
  // erase, as the charge it collects does.
  if (!strobes_.empty() && ++strobes_[a] < faults_.weak) return;
  state_.mem()[a] &= d | (stuck_.empty() ? 0 : stuck_[a]);
}

void at89::update(const socketlines& s, uint64_t t) {
  const socketlines old = lines_;
  lines_ = s;
  const bool uppnoucc = s.vpp != upp::off && !s.ucc;
  if (uppnoucc && !(old.vpp != upp::off && !old.ucc))
    breaches().error(t, "Upp %s with Ucc off", volts(s.vpp));
  if (s.vpp != old.vpp) uppat_ = t;
  if (busdata() != (old.driving ? old.data : 0xFF)) dataat_ = t;

  if (!s.ucc) {
    if (old.ucc && strobe_) abortstrobe(t, "Ucc off");
    busy_ = false;
    polled_ = false;
    strobe_ = false;
    contention_ = false;
    return;
  }
  const bool powerup = !old.ucc;
  if (powerup) {
    busy_ = false;
    strobe_ = false;
  }

  // Upp / RST.
  if (s.vpp != old.vpp && !powerup) {
    const bool wasprog = old.vpp == upp::v12 || old.vpp == upp::v125 ||
                         (part_.prog5v && old.vpp == upp::v5);
    if (strobe_) abortstrobe(t, "Upp change");
    else if (wasprog && strobed_ && t - strobeend_ < 10 * us)
      breaches().warning(t, "Upp hold of %.1f us after %s high, under 10 us",
                         inus(t - strobeend_), strobename());
  }
  if (part_.pins20 && old.vpp == upp::off && s.vpp != upp::off) counter_ = 0;

  if (s.mode != old.mode && strobe_ && !powerup) abortstrobe(t, "mode change");

  if (!part_.pins20 && !powerup && mapaddress(s.addr) != mapaddress(old.addr)) {
    if (strobe_) abortstrobe(t, "address change");
    else if (busyat(t)) breaches().warning(t, "address changed while busy");
  }

  if (!powerup && busdata() != (old.driving ? old.data : 0xFF)) {
    if (strobe_) abortstrobe(t, "data change");
    else if (strobed_ && t - strobeend_ < 1 * us)
      breaches().warning(t, "data hold of %.1f us after %s high, under 1 us",
                         inus(t - strobeend_), strobename());
  }

  // XTAL1 steps the 20-pin address counter.
  if (part_.pins20 && s.xt != old.xt && !powerup) {
    if (s.xt) {
      xthighat_ = t;
      if (strobe_) abortstrobe(t, "address step");
      if (busyat(t)) breaches().error(t, "XTAL1 address step while busy");
      if (s.vpp != upp::off) counter_ = static_cast<uint16_t>((counter_ + 1) % part_.size);
    } else if (t - xthighat_ < 200) {
      breaches().warning(t, "XTAL1 high for %.3f us, under 0.2 us", inus(t - xthighat_));
    }
  }

  // The programming strobe: P3.2 (20-pin) or ALE/PROG (40-pin) low.
  const bool pin = part_.pins20 ? s.prog : s.xt;
  const bool oldpin = part_.pins20 ? old.prog : old.xt;
  if (!powerup && pin != oldpin) {
    if (!pin) startstrobe(t);
    else if (strobe_) endstrobe(t);
  }

  const bool fight = s.driving && outputson();
  if (fight && !contention_)
    breaches().warning(t, "bus contention: board data driver and chip outputs both on");
  contention_ = fight;
}

void at89::tracewith(vcdtrace& t, const std::string& scope) { rstsig_ = t.add(scope, "RST", 1); }

void at89::trace(vcdtrace& t, uint64_t at) { t.set(rstsig_, at, rst()); }

void at89::report(reportstate& r) const {
  r.chip = std::string(part_.name);
  r.readyns = readywait_;
  r.busypolls = busypolls_;
}

}  // namespace sim
