// The EPROM model. A board line reaches the pin its adapter row names;
// a pin no line reaches sits at its read level (/CE at GND). A pulse
// adds its time, scaled by how far VPP is under the data sheet's window,
// to every bit of the addressed byte whose data bit is 0; the bit reads 0
// once the time reaches that cell's need. Only the UV lamp (a fresh state
// file, or --sim-erased) sets bits back to 1.
#include "sim/eprom.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "sim/breaches.h"
#include "sim/clock.h"
#include "sim/report.h"
#include "sim/trace.h"

namespace sim {

namespace {

constexpr uint64_t us = 1000;
constexpr uint64_t setup = 2 * us;         // every sheet: set-up and hold 2 us
constexpr double logichigh = 2.0;          // volts: a pin reads high from here
constexpr double overvcc = 6.5;            // volts: above the logic range, "at VPP"

double inus(uint64_t ns) { return static_cast<double>(ns) / 1000.0; }
double inms(uint64_t ns) { return static_cast<double>(ns) / 1e6; }

// A fixed 64-bit scrambler with no state: the same input gives the same output, so what is derived
// from it repeats from run to run without a stored table.
uint64_t mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// One bit per control pin, so that the XOR of two controls() values shows which pins moved.
enum : uint8_t { pince = 1, pinoe = 2, pinpgm = 4 };

}  // namespace

// The part and the state are kept by reference and must outlive the model; the faults are copied.
// The charge starts at zero, with eight floats per address.
eprom::eprom(const eprompart& p, chipstate& state, const faults& f)
    : part_(p), state_(state), faults_(f), stuck_(stuckbits(f, p.size)),
      charge_(size_t{p.size} * 8, 0.0f) {
  // A missing supply wins over a voltage set in the faults, and that wins over the part's own.
  extv_ = f.noextvpp ? 0 : f.extvpp > 0 ? f.extvpp : p.extv;
}

// The bleeder pulls the pin to 0 V; where the board's own Upp is higher
// it holds the pin there.
double eprom::fallen(double board, uint64_t t) const {
  // Times are unsigned, so t must not lie before fallat_. From 25 V the pin is at 9.2 V after 100
  // us; after 500 us the rest (0.17 V) is dropped and the board's level stands alone.
  if (!falling_ || t - fallat_ >= 5 * supplyfall) return board;
  const double v = fallfrom_ * std::exp(-static_cast<double>(t - fallat_) / supplyfall);
  return std::max(board, v);
}

// The inverse of fallen(), without the board's level: 25 V reaches 2 V after 100 us * ln(12.5),
// about 253 us. v must be above 0. A fall that began at or below v counts as there from its start.
uint64_t eprom::fallsto(double v) const {
  if (fallfrom_ <= v) return fallat_;
  return fallat_ + static_cast<uint64_t>(std::ceil(supplyfall * std::log(fallfrom_ / v)));
}

// Changes nothing, but reads the fall's state through fallen(), so update() must set falling_,
// fallat_ and fallfrom_ before it calls this.
eprom::pins eprom::decode(const socketlines& s, uint64_t t) const {
  const adapter& w = part_.wiring;
  pins p;
  p.vcc = s.ucc;
  p.board = uppvolts(s.vpp);
  // With M2 high the outside supply takes the VPP pin over from the board, even when that supply
  // is missing and the pin gets 0 V. Board Upp left on is only noted in both, for supplyrules().
  if (w.m2ext && (s.mode & 0x02)) {
    p.ext = extv_ > 0;
    p.vpp = extv_;
    p.both = s.vpp != upp::off;
  } else {
    p.vpp = fallen(p.board, t);
  }
  p.addr = s.addr & w.addrmask;
  p.ce = false;
  // On these parts /G and VPP share one pin, so its logic level follows from the voltage: at 2.0 V
  // or more it reads high.
  p.oe = part_.kind == epromkind::egvpp && p.vpp >= logichigh;
  p.pgm = true;
  // A line wired to the VPP pin moves nothing here, as the voltage is already settled. The A14 and
  // A15 cases only set bits, so they come after the address mask.
  const auto drive = [&p](const wire& line, bool level) {
    switch (line.to) {
      case epin::none: case epin::vpp: break;
      case epin::ce: p.ce = level; break;
      case epin::oe: p.oe = level; break;
      case epin::pgm: p.pgm = level; break;
      case epin::a14: if (level) p.addr |= 0x4000; break;
      case epin::a15: if (level) p.addr |= 0x8000; break;
    }
  };
  drive(w.prog, s.prog);
  drive(w.xt, s.xt);
  drive(w.m1, s.mode & 0x01);
  // Folds the address into the part, which needs a size that is a power of two: with 2000h bytes,
  // 4123h becomes 0123h. It also keeps the later indexing of memory and charge in range.
  p.addr &= part_.size - 1;
  p.driving = s.driving;
  // An undriven bus counts as all ones, so a pulse without the board's driver charges no cell.
  p.bus = s.driving ? s.data : 0xFF;
  return p;
}

// The control pins say "program", whatever VPP is.
bool eprom::pulsestate(const pins& p) const {
  switch (part_.kind) {
    case epromkind::pgm: return !p.ce && p.oe && !p.pgm;
    case epromkind::eg: return !p.ce && p.oe;
    case epromkind::egvpp: return !p.ce && p.oe;
    // The one kind whose pulse is a high level; the others pulse low.
    case epromkind::cepgm: return p.ce && p.oe;
  }
  return false;
}

// Read, or program verify; off in every other row of the mode table.
bool eprom::outputsfor(const pins& p) const {
  if (!p.vcc) return false;
  switch (part_.kind) {
    case epromkind::pgm: return !p.ce && !p.oe && p.pgm;
    // With VPP above 6.5 V a low /G alone turns the outputs on, whatever /E does: that is program
    // verify. At read levels /E must be low too.
    case epromkind::eg: return !p.oe && (!p.ce || p.vpp > overvcc);
    case epromkind::egvpp: return !p.ce && !p.oe;
    case epromkind::cepgm: return !p.ce && !p.oe;
  }
  return false;
}

// The pin whose edge ends a pulse in the regular way. update() takes a pulse that stops by any
// other change as cut, and fallrules() watches this same pin.
uint8_t eprom::pulsepin() const {
  switch (part_.kind) {
    case epromkind::pgm: return pinpgm;
    case epromkind::eg: return pince;
    case epromkind::egvpp: return pince;
    case epromkind::cepgm: return pince;
  }
  return 0;
}

uint8_t eprom::controls(const pins& p) const {
  return static_cast<uint8_t>((p.ce ? pince : 0) | (p.oe ? pinoe : 0) | (p.pgm ? pinpgm : 0));
}

const char* eprom::pulsename() const {
  switch (part_.kind) {
    case epromkind::pgm: return "/PGM";
    case epromkind::eg: return "/E";
    case epromkind::egvpp: return "/E";
    case epromkind::cepgm: return "CE/PGM";
  }
  return "";
}

// Rises in a straight line from 0 at vmin to 1 at vlo, and more volts charge no faster: with vmin
// 10 and vlo 12, 11 V gives 0.5. If both limits are equal, the first two returns cover every
// voltage and nothing is divided by zero.
double eprom::rate(double v) const {
  if (v < part_.vmin) return 0;
  if (v >= part_.vlo) return 1;
  return (v - part_.vmin) / (part_.vlo - part_.vmin);
}

// Gives the time at full VPP, in us, that one cell needs. It depends only on address, bit and part
// size, so a cell stays equally slow or fast in every run.
double eprom::needus(uint32_t a, int bit) const {
  const uint64_t h = mix((uint64_t{a} << 3 | static_cast<uint64_t>(bit)) ^ (uint64_t{part_.size} << 40));
  // The top 53 bits of the hash fill a double's mantissa exactly, giving a fraction from 0 up to
  // but not including 1.
  const double u = static_cast<double>(h >> 11) * 0x1.0p-53;
  double from = 0;
  // Each upto is a running share of the cells, in rising order, and the fraction is stretched over
  // its band. If the first band ends at 0.9 and spans 100 to 200 us, 0.45 gives 150 us.
  for (const needband& b : part_.need) {
    if (u < b.upto) return b.lo + (b.hi - b.lo) * (u - from) / (b.upto - from);
    from = b.upto;
  }
  // Reached when the last share ends at or below the fraction. The list must not be empty.
  return part_.need.back().hi;
}

// Books time on the cells as latched by startpulse(), not on the present pins: when a pulse ends
// or is cut, these may already show the next address or data.
void eprom::charge(uint64_t ns) {
  const uint32_t a = pulseaddr_;
  if (state_.damaged() || pulserate_ <= 0 || ns == 0) return;
  const uint8_t held = stuck_.empty() ? 0 : stuck_[a];
  // Only data bits at 0 that are not stuck take charge: data F0h with stuck bit 01h leaves 0Eh.
  const uint8_t want = static_cast<uint8_t>(~pulsedata_ & ~held);
  if (!want) return;
  // A 1 ms pulse at rate 0.5 counts as 500 us. The sums carry over from pulse to pulse, so several
  // short ones can program a cell that one alone does not.
  const double add = inus(ns) * pulserate_;
  uint8_t cleared = 0;
  for (int bit = 0; bit < 8; ++bit) {
    if (!(want >> bit & 1)) continue;
    float& c = charge_[size_t{a} * 8 + static_cast<size_t>(bit)];
    c = static_cast<float>(c + add);
    if (c >= needus(a, bit) * faults_.weak) cleared |= static_cast<uint8_t>(1 << bit);
  }
  // Bits are only ever cleared here; a 1 in the data never restores a cell.
  state_.mem()[a] &= static_cast<uint8_t>(~cleared);
}

// Latches address, data and charge speed for the whole pulse. That holds because update() cuts the
// pulse as soon as one of them changes.
void eprom::startpulse(const pins& p, uint64_t t, bool cut) {
  pulse_ = true;
  pulsecut_ = cut;
  pulseat_ = t;
  pulseaddr_ = p.addr;
  pulsedata_ = p.bus;
  pulserate_ = rate(p.vpp);
  // The rest of a cut pulse has no starting edge of its own, so set-up times mean nothing for it.
  if (cut) return;
  // One warning per VPP level: update() clears the flag when the voltage changes.
  if (!levelwarned_ && p.vpp < part_.vlo) {
    breaches().warning(t, "%s pulse at VPP %.1f V, under the %.*s's %.2f-%.2f V: programming slower",
                       pulsename(), p.vpp, static_cast<int>(part_.name.size()), part_.name.data(),
                       part_.vlo, part_.vhi);
    levelwarned_ = true;
  } else if (!levelwarned_ && p.vpp > part_.vhi) {
    breaches().warning(t, "%s pulse at VPP %.1f V, over the %.*s's %.2f-%.2f V", pulsename(),
                       p.vpp, static_cast<int>(part_.name.size()), part_.name.data(), part_.vlo,
                       part_.vhi);
    levelwarned_ = true;
  }
  if (t - addrat_ < setup)
    breaches().warning(t, "address set-up of %.1f us before the %s pulse, under 2 us",
                       inus(t - addrat_), pulsename());
  if (t - dataat_ < setup)
    breaches().warning(t, "data set-up of %.1f us before the %s pulse, under 2 us",
                       inus(t - dataat_), pulsename());
  // Unlike the address, data and /OE times, this one is already renewed earlier in the same
  // update, so a VPP that arrives together with the pulse shows 0.0 us.
  if (t - vppat_ < setup)
    breaches().warning(t, "VPP set-up of %.1f us before the %s pulse, under 2 us",
                       inus(t - vppat_), pulsename());
  // Left out where /G is the VPP pin, as the VPP check above covers it.
  if (part_.kind != epromkind::egvpp && t - oeat_ < setup)
    breaches().warning(t, "%s set-up of %.1f us before the %s pulse, under 2 us",
                       part_.kind == epromkind::eg ? "/G" : "/OE", inus(t - oeat_), pulsename());
}

// The regular end: it counts for the report, charges the cells, then checks the width. A width
// fits if it lies in one of the part's windows, limits included; a window with hi at 0 is passed
// over.
void eprom::endpulse(uint64_t t) {
  pulse_ = false;
  pulsed_ = true;
  pulseend_ = t;
  const uint64_t w = t - pulseat_;
  ++pulses_;
  pulsens_ += w;
  charge(w);
  if (pulsecut_) return;
  for (const window& win : part_.pulses)
    if (win.hi && w >= win.lo && w <= win.hi) return;
  breaches().warning(t, "%s pulse of %.3f ms, outside the %.*s's %.*s", pulsename(), inms(w),
                     static_cast<int>(part_.name.size()), part_.name.data(),
                     static_cast<int>(part_.pulsetext.size()), part_.pulsetext.data());
}

// The time up to the cut still charges the old cells, but the piece is not added to the report's
// pulse count or length.
void eprom::cutpulse(uint64_t t, const char* what) {
  charge(t - pulseat_);
  breaches().error(t, "%s during the %s pulse at %04Xh: pulse cut after %.3f ms", what,
                   pulsename(), pulseaddr_, inms(t - pulseat_));
  pulse_ = false;
  pulsed_ = true;
  pulseend_ = t;
}

// Each rule compares with the old pins and speaks only when its condition begins, not again at
// each update while it lasts.
void eprom::supplyrules(const pins& old, const pins& p, uint64_t t) {
  // A pin still falling under a logic high is no supply any more.
  const bool novcc = !p.vcc && p.vpp >= logichigh;
  if (novcc && !(!old.vcc && old.vpp >= logichigh))
    breaches().error(t, "%s %.1f V on pin %d with VCC off", p.ext ? "outside supply" : "VPP",
                     p.vpp, part_.wiring.upp.pin);
  if (p.both && !old.both)
    breaches().error(t, "board Upp and the outside supply on pin %d at once",
                     part_.wiring.upp.pin);
  if (p.vpp > part_.vmax && old.vpp <= part_.vmax && !state_.damaged()) {
    breaches().error(t, "VPP %.1f V on pin %d, over the %.*s's absolute maximum of %.1f V: "
                     "chip damaged, it reads garbage from now on",
                     p.vpp, part_.wiring.upp.pin, static_cast<int>(part_.name.size()),
                     part_.name.data(), part_.vmax);
    // Goes into the chip's state, from where charge() and output() read it: no cell programs any
    // more and reads give garbage.
    state_.setdamaged();
  }
}

// While the outside supply's charge falls and the pin is still over a
// logic high, the pin that starts a pulse or the 2732's read back must
// not move (see supplyfall).
void eprom::fallrules(const pins& old, const pins& p, uint64_t t) {
  // One error per fall. Nothing is due once the pin is under a logic high, when the board's own
  // Upp holds it up, or when VCC is off, which supplyrules() deals with.
  if (!falling_ || fallerror_ || p.vpp < logichigh || p.vpp <= p.board || !p.vcc) return;
  if (!((controls(p) ^ controls(old)) & pulsepin())) return;
  fallerror_ = true;
  const bool rose = controls(p) & pulsepin();
  breaches().error(t, "%s %s with %s still at %.1f V, %.0f us after M2 switched the outside "
                   "supply off: a read back or mode change before VPP fell under a logic high "
                   "(%.1f V, at %.0f us)",
                   pulsename(), rose ? "rose" : "fell",
                   part_.kind == epromkind::egvpp ? "/G/VPP" : "VPP", p.vpp, inus(t - fallat_),
                   logichigh, inus(fallsto(logichigh) - fallat_));
}

// Hold times after a pulse, and the 27C512's and 2732's verify order:
// /G/VPP leaves VPP 2 us after /E rises, /E falls 2 us after that.
void eprom::holdrules(const pins& old, const pins& p, uint64_t t) {
  // Runs after endpulse(), so a line that changes in the same update as the pulse's end counts as
  // a hold of 0.0 us.
  if (pulsed_ && t - pulseend_ < setup) {
    if (p.bus != old.bus)
      breaches().warning(t, "data hold of %.1f us after the %s pulse, under 2 us",
                         inus(t - pulseend_), pulsename());
    if (part_.kind != epromkind::egvpp && p.oe != old.oe)
      breaches().warning(t, "%s hold of %.1f us after the %s pulse, under 2 us",
                         part_.kind == epromkind::eg ? "/G" : "/OE", inus(t - pulseend_),
                         pulsename());
    if (part_.kind == epromkind::egvpp && p.vpp < old.vpp && old.vpp > overvcc)
      breaches().warning(t, "/G/VPP fell %.1f us after /E rose, under 2 us", inus(t - pulseend_));
  }
  // The address has its own hold time per part; with 0 the check never fires.
  if (pulsed_ && t - pulseend_ < part_.addrhold && p.addr != old.addr)
    breaches().warning(t, "address hold of %.1f us after the %s pulse, under %.0f us",
                       inus(t - pulseend_), pulsename(), inus(part_.addrhold));
  if (part_.kind == epromkind::egvpp) {
    if (old.vpp > overvcc && p.vpp <= overvcc) {
      vppfell_ = true;
      // Updates come only with line changes, so the pin may have passed 6.5 V long before this
      // one. From 25 V that is 135 us after M2; if the next change comes at 300 us, recovery still
      // counts from 135 us.
      vppfellat_ = falling_ ? std::min(t, fallsto(overvcc)) : t;
    }
    if (vppfell_ && old.ce && !p.ce && !p.oe && t - vppfellat_ < setup)
      breaches().warning(t, "/E fell %.1f us after VPP was removed, under 2 us (VPP recovery)",
                         inus(t - vppfellat_));
  }
}

// The order matters: the fall's state before decode(), the pulse before the hold rules that need
// its end, and the address, data and /OE times last, so that the rules still see the previous
// change.
void eprom::update(const socketlines& s, uint64_t t) {
  const pins old = pins_;
  const bool ext = part_.wiring.m2ext && (s.mode & 0x02) && extv_ > 0;
  // The fall starts from the volts the pin had, which only the old pins still hold. Switching the
  // supply on again ends the fall.
  if (old.ext && !ext) {
    falling_ = true;
    fallat_ = t;
    fallfrom_ = old.vpp;
    fallerror_ = false;
  } else if (ext) {
    falling_ = false;
  }
  const pins p = decode(s, t);
  pins_ = p;
  lines_ = s;
  supplyrules(old, p, t);
  if (p.vpp != old.vpp) {
    vppat_ = t;
    levelwarned_ = false;
    deadwarned_ = false;
  }

  if (pulse_) {
    // A regular end needs the timing pin itself to move with VCC on. Otherwise the first matching
    // change below names the cut, so VCC off goes before an address change in the same update.
    const bool ended = !pulsestate(p) && ((controls(p) ^ controls(old)) & pulsepin()) && p.vcc;
    if (ended) endpulse(t);
    else if (!p.vcc) cutpulse(t, "VCC off");
    else if (p.addr != old.addr) cutpulse(t, "address change");
    else if (p.bus != old.bus) cutpulse(t, "data change");
    else if (p.vpp != old.vpp || p.ext != old.ext) cutpulse(t, "VPP change");
    else if (controls(p) != controls(old)) cutpulse(t, "mode change");
    // If the pins still say program after a cut, the time from here on charges the new address or
    // data, as a pulse exempt from width and set-up rules.
    if (!pulse_ && !ended && p.vcc && pulsestate(p) && rate(p.vpp) > 0) startpulse(p, t, true);
  } else if (p.vcc && pulsestate(p)) {
    // At rate 0 no pulse starts at all. It is an error only while the board drives data, and once
    // until the level changes or the pins leave the program state.
    if (rate(p.vpp) > 0) {
      startpulse(p, t, false);
    } else if (p.driving && !deadwarned_ &&
               (!old.vcc || !pulsestate(old) || !old.driving || p.vpp != old.vpp)) {
      breaches().error(t, "%s pulse at VPP %.1f V, far under the %.*s's %.2f V: nothing programmed",
                       pulsename(), p.vpp, static_cast<int>(part_.name.size()), part_.name.data(),
                       part_.vlo);
      deadwarned_ = true;
    }
  }
  if (!pulsestate(p)) deadwarned_ = false;

  fallrules(old, p, t);
  holdrules(old, p, t);
  if (p.addr != old.addr) addrat_ = t;
  if (p.bus != old.bus) dataat_ = t;
  if (p.oe != old.oe) oeat_ = t;

  // Taken from the new pins after the pulse is handled, so a verify that begins in this update
  // already shows the bits just programmed.
  on_ = outputsfor(p);
  const bool fight = on_ && p.driving;
  if (fight && !contention_)
    breaches().warning(t, "bus contention: board data driver and EPROM outputs both on");
  contention_ = fight;
  // Settled: only now, so that the rules above still date a fall that
  // ended with no line change to its time (the VPP recovery from when the
  // pin fell under VPP, not from this update).
  if (falling_ && t - fallat_ >= 5 * supplyfall) falling_ = false;
}

// Stuck bits read 1 whatever the memory holds. A damaged part gives garbage that is fixed per
// address, so repeated reads agree.
uint8_t eprom::output() {
  const uint32_t a = pins_.addr;
  // A damaged part answers with whatever its broken cells give.
  if (state_.damaged()) return static_cast<uint8_t>(mix(a ^ 0xDA3A6E) >> 17);
  return state_.mem()[a] | (stuck_.empty() ? 0 : stuck_[a]);
}

// Every pin the adapter reaches, VCC, the VPP pin in volts, the outside
// supply's switch, the address pins and the outputs (z when off).
void eprom::tracewith(vcdtrace& t, const std::string& scope) {
  // The order of the signals is a contract with trace(), which counts up from sigbase_ for VCC,
  // VPP and the outside supply and finds Q right after A. A new signal must be added in both
  // places.
  const adapter& w = part_.wiring;
  const auto pinname = [this](const wire& line) -> std::string {
    const bool egvpp = part_.kind == epromkind::egvpp;
    const bool oename = part_.kind == epromkind::pgm || part_.kind == epromkind::cepgm;
    std::string n;
    switch (line.to) {
      case epin::none: break;
      case epin::vpp: n = egvpp ? "nG_VPP" : "VPP"; break;
      case epin::ce:
        n = part_.kind == epromkind::cepgm ? "CE_PGM" : part_.kind == epromkind::pgm ? "nCE" : "nE";
        break;
      case epin::oe: n = oename ? "nOE" : "nG"; break;
      case epin::pgm: n = "nPGM"; break;
      case epin::a14: n = "A14"; break;
      case epin::a15: n = "A15"; break;
    }
    return n + "_" + std::to_string(line.pin);
  };
  // The width of the address bus: a part of 2000h bytes gives 13 bits.
  int bits = 0;
  while ((1u << bits) < part_.size) ++bits;
  sigbase_ = t.add(scope, "VCC", 1);
  t.add(scope, pinname(w.upp), 0);
  t.add(scope, "outside_supply", 1);
  const wire* lines[] = {&w.prog, &w.xt, &w.m1};
  for (int i = 0; i < 3; ++i)
    linesig_[i] = lines[i]->to == epin::none ? -1 : t.add(scope, pinname(*lines[i]), 1);
  addrsig_ = t.add(scope, "A", bits);
  t.add(scope, "Q", 8);
}

void eprom::trace(vcdtrace& t, uint64_t at) {
  int id = sigbase_;
  t.set(id++, at, pins_.vcc);
  t.setreal(id++, at, pins_.vpp);
  t.set(id++, at, pins_.ext);
  // The wired pins show the board's line levels directly, in the same order as lines[] in
  // tracewith(); unwired ones have the id -1 and are skipped.
  const bool levels[] = {lines_.prog, lines_.xt, static_cast<bool>(lines_.mode & 1)};
  for (int i = 0; i < 3; ++i)
    if (linesig_[i] >= 0) t.set(linesig_[i], at, levels[i]);
  t.set(addrsig_, at, pins_.addr);
  if (on_) t.set(addrsig_ + 1, at, output());
  else t.setz(addrsig_ + 1, at);
}

void eprom::report(reportstate& r) const {
  r.chip = std::string(part_.name);
  // The stored volts date from the last line change, so a fall still going on is worked out again
  // for the present moment.
  const double vpp = pins_.ext ? pins_.vpp : fallen(pins_.board, clock::now());
  char v[16];
  std::snprintf(v, sizeof v, "%g", vpp);
  // Replaces the board's Upp in the report with what is really on the chip's pin.
  r.upp = vpp > 0 ? v : "off";
  r.extvpp = pins_.ext;
  r.damaged = state_.damaged();
  r.pulses = pulses_;
  r.pulsens = pulsens_;
}

}  // namespace sim
