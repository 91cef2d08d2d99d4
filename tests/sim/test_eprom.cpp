// The EPROM models on their adapters, at the board's socket lines: each
// part's mode table, pulse programming cell by cell, the faults, and the
// rules the data sheets set at the pins.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "sim/breaches.h"
#include "sim/clock.h"
#include "sim/eprom.h"
#include "pinsocket.h"

namespace {

constexpr uint64_t us = 1000, ms = 1000000;
using sim::upp;

// An EPROM on its adapter whose board lines the test sets one by one.
struct esocket : simtest::pinsocket<sim::eprom, sim::eprompart> {
  explicit esocket(const char* name, const sim::faults& f = {})
      : pinsocket(*sim::findeprom(name), f) {}
  sim::epromkind kind() const { return p.kind; }
  // The chain address and the prog line where it is the top address bit.
  void at(uint32_t a) {
    l.addr = static_cast<uint16_t>(a & p.wiring.addrmask);
    if (p.wiring.prog.to == sim::epin::a14) l.prog = a & 0x4000;
    if (p.wiring.prog.to == sim::epin::a15) l.prog = a & 0x8000;
    apply();
  }
  uint8_t bus() { return c->outputson() ? c->output() : 0xFF; }

  // Programming lines as the adapter wants them between pulses: VCC,
  // then the controls at inhibit, then VPP.
  void progsetup() {
    l = {};
    l.ucc = true;
    apply();
    switch (kind()) {
      case sim::epromkind::pgm: l.prog = true; l.xt = true; l.vpp = upp::v125; break;
      case sim::epromkind::eg: l.mode = 1; l.xt = true; apply(); l.vpp = upp::v125; break;
      case sim::epromkind::egvpp: l.xt = true; l.prog = true; apply(); l.vpp = upp::v5; break;
      case sim::epromkind::cepgm:
        l.xt = true; l.vpp = upp::v5; apply(); l.vpp = upp::off; apply(); l.mode = 2; break;
    }
    apply(50 * ms);
  }
  bool& pulseline() {
    return p.wiring.prog.to == sim::epin::ce || p.wiring.prog.to == sim::epin::pgm ? l.prog : l.xt;
  }
  // One pulse of width w at the present address, with data d driven.
  void pulse(uint8_t d, uint64_t w) {
    l.driving = true;
    l.data = d;
    apply();
    switch (kind()) {
      case sim::epromkind::pgm: l.prog = false; apply(); l.prog = true; apply(w); break;
      case sim::epromkind::eg: l.mode = 0; apply(); l.mode = 1; apply(w); break;
      case sim::epromkind::cepgm: l.prog = true; apply(); l.prog = false; apply(w); break;
      case sim::epromkind::egvpp:
        if (p.wiring.m2ext) {
          l.vpp = upp::off; apply(); l.mode = 2; apply(50 * us);
          l.prog = false; apply(); l.prog = true; apply(w);
          l.mode = 0; apply();
          apply(5 * sim::eprom::supplyfall);   // /G/VPP falls back to a logic low
        } else {
          l.vpp = upp::v125; apply(50 * us);
          l.xt = false; apply(); l.xt = true; apply(w);
          l.vpp = upp::off; apply();
        }
        break;
    }
    l.driving = false;
    apply();
  }
  // Program verify of the byte at the present address.
  uint8_t verify() {
    uint8_t v = 0;
    switch (kind()) {
      case sim::epromkind::pgm: case sim::epromkind::eg: case sim::epromkind::cepgm:
        l.xt = false; apply(); v = bus(); l.xt = true; apply(); break;
      case sim::epromkind::egvpp:
        if (p.wiring.m2ext) { l.prog = false; apply(); v = bus(); l.prog = true; apply(); }
        else { l.xt = false; apply(); v = bus(); l.xt = true; apply(); }
        break;
    }
    return v;
  }
  // Pulses of width w until the byte reads back, at most max; the count.
  int programbyte(uint32_t a, uint8_t d, uint64_t w, int max = 25) {
    at(a);
    for (int n = 1; n <= max; ++n) {
      pulse(d, w);
      if (verify() == d) return n;
    }
    return max + 1;
  }
};

// One row of a mode table, in board lines: Upp switch, M2 (the outside
// supply) and M1, prog and xt; outputs on or off.
struct moderow {
  const char* part;
  const char* mode;
  upp vpp;
  uint8_t mode_lines;
  bool prog, xt, on;
};

class modetable : public ::testing::TestWithParam<moderow> {};

TEST_P(modetable, OutputsAsTheTableSays) {
  const moderow& r = GetParam();
  esocket s(r.part);
  const uint32_t a = 0x0123;
  s.state.mem()[a] = 0x5A;
  s.l.ucc = true;
  s.apply();
  s.l.addr = a;
  s.l.prog = r.prog;
  s.l.xt = r.xt;
  s.l.mode = r.mode_lines;
  s.l.vpp = r.vpp;
  s.apply();
  EXPECT_EQ(s.c->outputson(), r.on) << r.part << " " << r.mode;
  if (r.on) {
    EXPECT_EQ(s.c->output(), 0x5A);
  }
  EXPECT_EQ(s.errors(), 0u);
  // Without VCC nothing drives the outputs.
  s.l.ucc = false;
  s.apply();
  EXPECT_FALSE(s.c->outputson());
}

INSTANTIATE_TEST_SUITE_P(
    parts, modetable,
    ::testing::Values(
        // 27C64, 27C128: Upp = VPP, prog = /PGM, xt = /OE, /CE at GND.
        moderow{"27C64", "read", upp::v5, 0, true, false, true},
        moderow{"27C64", "output disable", upp::v5, 0, true, true, false},
        moderow{"27C64", "verify", upp::v125, 0, true, false, true},
        moderow{"27C64", "program", upp::v125, 0, false, true, false},
        moderow{"27C128", "read", upp::v5, 0, true, false, true},
        moderow{"27C128", "output disable", upp::v5, 0, true, true, false},
        moderow{"27C128", "verify", upp::v125, 0, true, false, true},
        // 27C256: Upp = VPP, M1 = /E, xt = /G, prog = A14.
        moderow{"27C256", "read", upp::v5, 0, false, false, true},
        moderow{"27C256", "output disable", upp::v5, 0, false, true, false},
        moderow{"27C256", "standby", upp::v5, 1, false, false, false},
        moderow{"27C256", "verify", upp::v125, 1, false, false, true},
        moderow{"27C256", "program", upp::v125, 0, false, true, false},
        moderow{"27C256", "inhibit", upp::v125, 1, false, true, false},
        // 27C512: Upp = /G/VPP, xt = /E, prog = A15.
        moderow{"27C512", "read", upp::off, 0, false, false, true},
        moderow{"27C512", "output disable", upp::v5, 0, false, false, false},
        moderow{"27C512", "standby", upp::off, 0, false, true, false},
        moderow{"27C512", "program", upp::v125, 0, false, false, false},
        moderow{"27C512", "inhibit", upp::v125, 0, false, true, false},
        // 2716: Upp = VPP (M2 low), M2 = outside supply, prog = CE/PGM, xt = /OE.
        moderow{"2716", "read", upp::v5, 0, false, false, true},
        moderow{"2716", "output disable", upp::v5, 0, false, true, false},
        moderow{"2716", "standby", upp::v5, 0, true, false, false},
        moderow{"2716", "program", upp::off, 2, true, true, false},
        moderow{"2716", "verify", upp::off, 2, false, false, true},
        moderow{"2716", "inhibit", upp::off, 2, false, true, false},
        // 2732, 2732A: Upp = /OE/VPP (M2 low), M2 = outside supply, prog = /CE.
        moderow{"2732", "read", upp::off, 0, false, false, true},
        moderow{"2732", "output disable", upp::v5, 0, false, false, false},
        moderow{"2732", "standby", upp::off, 0, true, false, false},
        moderow{"2732", "program", upp::off, 2, false, false, false},
        moderow{"2732", "inhibit", upp::off, 2, true, false, false},
        moderow{"2732A", "read", upp::off, 0, false, false, true},
        moderow{"2732A", "program", upp::off, 2, false, false, false}),
    [](const auto& info) {
      std::string n = std::string(info.param.part) + "_" + info.param.mode;
      std::replace(n.begin(), n.end(), ' ', '_');
      return n;
    });

// The top address line rides on prog: the 27C256's A14, the 27C512's A15.
TEST(eprom, HighAddressOnProg) {
  for (const char* name : {"27C256", "27C512"}) {
    esocket s(name);
    const uint32_t top = s.p.size / 2;
    s.state.mem()[0x0010] = 0x11;
    s.state.mem()[top + 0x0010] = 0x22;
    s.l.ucc = true;
    s.apply();
    s.l.vpp = name[3] == '2' ? upp::v5 : upp::off;
    s.at(0x0010);
    EXPECT_EQ(s.bus(), 0x11) << name;
    s.at(top + 0x0010);
    EXPECT_EQ(s.c->address(), top + 0x0010) << name;
    EXPECT_EQ(s.bus(), 0x22) << name;
  }
}

class parts : public ::testing::TestWithParam<const char*> {};

// Pulses clear only the bits whose data bit is 0, and the time adds up
// across pulses; the needs differ from cell to cell. A 27C part takes one
// 100 us quick pulse for most bytes, more for a few, never more than the
// algorithm's 25; three 1 ms pulses program any byte.
TEST_P(parts, PulsesChargeCellsBitByBit) {
  esocket s(GetParam());
  const bool nmos = s.p.extv > 0;
  const uint64_t w = nmos ? 50 * ms : 100 * us;
  s.progsetup();
  int most = 0, several = 0, slow = 0;
  for (uint32_t a = 0; a < 256; ++a) {
    const int n = s.programbyte(a, static_cast<uint8_t>(a * 37 + 1), w, 25);
    most = std::max(most, n);
    several += n > 1;
    if (!nmos) slow = std::max(slow, s.programbyte(a + 256, static_cast<uint8_t>(a * 37 + 1), ms));
  }
  if (nmos) {
    EXPECT_EQ(most, 1) << "one 50 ms pulse programs any cell";
  } else {
    EXPECT_LE(most, 25) << "the quick-pulse algorithm's limit";
    EXPECT_GT(several, 0);
    EXPECT_LT(several, 256 / 5) << "one quick pulse a byte, typically";
    EXPECT_LE(slow, 3) << "three 1 ms pulses program any cell";
  }
  // 1s never come back: F0h, then 0Fh, gives 00h; FFh changes nothing.
  EXPECT_LE(s.programbyte(1000, 0xF0, w), 25);
  for (int n = 0; n < 3; ++n) s.pulse(0x0F, w);
  for (int n = 0; n < 3; ++n) s.pulse(0xFF, w);
  EXPECT_EQ(s.verify(), 0x00);
  EXPECT_EQ(s.state.mem()[1000], 0x00);
  EXPECT_EQ(s.errors(), 0u);
}

// The 2716 and 2732 need tens of ms: 1 ms pulses leave bytes unprogrammed
// after 15, which the 3x final pulse then completes.
class nmosparts : public ::testing::TestWithParam<const char*> {};

TEST_P(nmosparts, ShortPulsesNeedTheFinalPulse) {
  esocket s(GetParam());
  s.progsetup();
  int unfinished = 0;
  for (uint32_t a = 0; a < 16; ++a) {
    const int n = s.programbyte(a, 0x00, 1 * ms, 15);
    if (n > 15) {
      ++unfinished;
      s.pulse(0x00, 45 * ms);
    }
    EXPECT_EQ(s.verify(), 0x00) << a;
  }
  EXPECT_GT(unfinished, 0);
  EXPECT_EQ(s.errors(), 0u);
}

// weak=4: every cell needs four times as long; stuck bits never program.
TEST_P(parts, WeakAndStuckCells) {
  const uint64_t w = sim::findeprom(GetParam())->extv > 0 ? 50 * ms : 100 * us;
  int pulses = 0, weakpulses = 0;
  {
    esocket healthy(GetParam());
    healthy.progsetup();
    for (uint32_t a = 16; a < 48; ++a) pulses += healthy.programbyte(a, 0x00, w);
  }
  sim::faults f;
  f.weak = 4;
  f.stuck = {{0x0005, 0x81}};
  esocket s(GetParam(), f);
  s.progsetup();
  for (uint32_t a = 16; a < 48; ++a) weakpulses += s.programbyte(a, 0x00, w);
  EXPECT_GT(weakpulses, 2 * pulses);
  EXPECT_EQ(s.programbyte(0x0005, 0x00, w, 25), 26);
  EXPECT_EQ(s.verify(), 0x81);
  EXPECT_EQ(s.state.mem()[0x0005], 0x81);
}

INSTANTIATE_TEST_SUITE_P(all, nmosparts, ::testing::Values("2716", "2732", "2732A"));
INSTANTIATE_TEST_SUITE_P(all, parts,
                         ::testing::Values("2716", "2732", "2732A", "27C64", "27C128", "27C256",
                                           "27C512"));

// The wrong sequences the rules are there for.
TEST(eprom, VppBeforeVcc) {
  esocket s("27C64");
  s.l.vpp = upp::v5;
  s.apply();
  EXPECT_EQ(s.errors(), 1u);
  EXPECT_TRUE(s.logged("VPP 5.0 V on pin 1 with VCC off"));
  esocket o("2716");
  o.l.mode = 2;
  o.apply();
  EXPECT_TRUE(o.logged("outside supply 25.0 V on pin 21 with VCC off"));
}

TEST(eprom, AddressChangeCutsThePulseAndKeepsItsCharge) {
  esocket s("27C64");
  s.progsetup();
  s.at(0x40);
  s.l.driving = true;
  s.l.data = 0x00;
  s.apply();
  s.l.prog = false;                      // /PGM low
  s.apply();
  s.l.addr = 0x41;                       // 5 ms into the pulse
  s.apply(5 * ms);
  s.l.prog = true;
  s.apply(5 * ms);
  EXPECT_TRUE(s.logged("address change during the /PGM pulse at 0040h: pulse cut after 5.000 ms"));
  EXPECT_EQ(s.errors(), 1u);
  // 5 ms is more than any healthy 27C cell needs: what it gave counted.
  EXPECT_EQ(s.state.mem()[0x40], 0x00);
  // The rest of the pulse went on at the new address.
  EXPECT_EQ(s.state.mem()[0x41], 0x00);
}

TEST(eprom, PulseFarUnderTheProgrammingVoltage) {
  struct row {
    const char* part;
    upp vpp;
    sim::faults f;
    const char* text;
  };
  sim::faults noext;
  noext.noextvpp = true;
  for (const row& r : {row{"2716", upp::v125, {}, "CE/PGM pulse at VPP 12.5 V, far under"},
                       row{"27C64", upp::v5, {}, "/PGM pulse at VPP 5.0 V, far under"},
                       row{"2716", upp::off, noext, "CE/PGM pulse at VPP 0.0 V, far under"}}) {
    esocket s(r.part, r.f);
    s.l.ucc = true;
    s.apply();
    s.l.vpp = upp::v5;
    s.l.xt = true;                       // /OE high
    s.apply();
    s.l.vpp = r.vpp;
    if (r.f.noextvpp) s.l.mode = 2;
    s.apply();
    s.l.prog = s.p.kind == sim::epromkind::cepgm ? false : true;
    s.apply();
    s.l.driving = true;
    s.l.data = 0x00;
    s.apply();
    bool& pin = s.l.prog;
    pin = !pin;
    s.apply();
    pin = !pin;
    s.apply(50 * ms);
    EXPECT_TRUE(s.logged(r.text)) << r.part << ": " << sim::breaches().lines().front().text;
    EXPECT_EQ(s.errors(), 1u) << r.part;
    EXPECT_EQ(s.state.mem()[0], 0xFF) << r.part;
  }
}

std::string breachtext() {
  std::string t;
  for (const sim::breach& b : sim::breaches().lines()) t += b.text + "\n";
  return t;
}

// A fall that settles with no line change on the way: the 2732's VPP
// recovery counts from when /G/VPP fell under VPP, not from the first
// change after it has settled, so a data driver released 500 us after M2
// and /E low 1 us later for the read back give no warning.
TEST(eprom, SettledFallDatesTheVppRecovery) {
  esocket s("2732");
  s.progsetup();
  s.l.vpp = upp::off;
  s.apply();
  s.l.mode = 2;
  s.apply(50 * us);
  s.l.mode = 0;
  s.apply();
  s.l.driving = false;
  s.apply(5 * sim::eprom::supplyfall);
  s.l.prog = false;
  s.apply(us);
  EXPECT_EQ(s.warnings(), 0u) << breachtext();
  EXPECT_EQ(s.errors(), 0u) << breachtext();
}

// M2 switches the outside supply off: the VPP pin falls with the adapter's
// time constant (100 us), from 25 V under a logic high after 253 us, and
// is settled after 500 us. Until it is under a logic high the 2732's /E
// (its read back) and the 2716's CE/PGM (a pulse) must not move, and VCC
// must stay on.
TEST(eprom, OutsideSupplyFallsAfterM2) {
  struct row {
    const char* chip;
    const char* moves;     // "/E", "CE/PGM" or "VCC"
    uint64_t after;        // ns after M2 went low
    const char* error;     // nullptr: none
  } rows[] = {
      {"2732", "/E", 100 * us, "/E fell with /G/VPP still at 9.2 V, 100 us after M2"},
      {"2732", "/E", 250 * us, "/E fell with /G/VPP still at 2.1 V, 250 us after M2"},
      {"2732", "/E", 255 * us, nullptr},
      {"2716", "CE/PGM", 100 * us, "CE/PGM rose with VPP still at 9.2 V, 100 us after M2"},
      {"2716", "CE/PGM", 300 * us, nullptr},
      {"2732", "VCC", 100 * us, "VPP 9.2 V on pin 20 with VCC off"},
      {"2716", "VCC", 240 * us, "VPP 2.3 V on pin 21 with VCC off"},
      {"2716", "VCC", 300 * us, nullptr},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.chip << " " << r.moves << " " << r.after);
    esocket s(r.chip);
    s.progsetup();
    if (s.kind() == sim::epromkind::egvpp) {
      s.l.vpp = upp::off;
      s.apply();
      s.l.mode = 2;
      s.apply(50 * us);
    }
    ASSERT_TRUE(s.c->extvpp());
    ASSERT_EQ(s.c->vpp(), 25);
    s.l.mode = 0;
    s.apply();
    EXPECT_FALSE(s.c->extvpp());
    EXPECT_EQ(s.c->vpp(), 25) << "the charge is still there";
    s.apply(r.after);
    EXPECT_NEAR(s.c->vpp(), 25 * std::exp(-static_cast<double>(r.after) / 100000), 0.01);
    if (std::string(r.moves) == "VCC") s.l.ucc = false;
    else s.l.prog = !s.l.prog;
    s.apply(0);
    EXPECT_EQ(s.errors(), r.error ? 1u : 0u) << breachtext();
    if (r.error) {
      EXPECT_TRUE(s.logged(r.error)) << breachtext();
    }
  }
  // Five time constants on, the pin is at the board's level.
  esocket s("2716");
  s.progsetup();
  s.l.mode = 0;
  s.apply();
  s.apply(5 * sim::eprom::supplyfall);
  EXPECT_EQ(s.c->vpp(), 0);
  EXPECT_EQ(s.errors(), 0u);
}

TEST(eprom, BoardUppAndOutsideSupplyTogether) {
  esocket s("2732");
  s.l.ucc = true;
  s.apply();
  s.l.vpp = upp::v5;
  s.apply();
  s.l.mode = 2;
  s.apply();
  EXPECT_TRUE(s.logged("board Upp and the outside supply on pin 20 at once"));
  EXPECT_EQ(s.errors(), 1u);
}

TEST(eprom, OverTheAbsoluteMaximumDamages) {
  sim::faults f;
  f.extvpp = 25;
  esocket s("2732A", f);
  for (uint32_t a = 0; a < 16; ++a) s.state.mem()[a] = static_cast<uint8_t>(a);
  s.progsetup();
  s.at(3);
  s.l.vpp = upp::off;
  s.apply();
  s.l.mode = 2;
  s.apply();
  EXPECT_TRUE(s.logged("VPP 25.0 V on pin 20, over the 2732A's absolute maximum of 22.0 V"));
  EXPECT_TRUE(s.c->damaged());
  s.l.mode = 0;
  s.apply();
  s.apply(5 * sim::eprom::supplyfall);   // /G/VPP back at a logic low
  int same = 0;
  for (uint32_t a = 0; a < 16; ++a) {
    s.at(a);
    s.l.prog = false;
    s.apply();
    same += s.bus() == a;
    s.l.prog = true;
    s.apply();
  }
  EXPECT_LT(same, 4) << "a damaged part reads garbage";
  EXPECT_EQ(s.errors(), 1u);
  // Its default outside supply, 21 V, does it no harm.
  esocket ok("2732A");
  ok.progsetup();
  EXPECT_EQ(ok.programbyte(0, 0x00, 50 * ms), 1);
  EXPECT_EQ(ok.errors(), 0u);
  EXPECT_FALSE(ok.c->damaged());
}

// The board's 12 V on a 27C part: a warning, and the cells take longer.
TEST(eprom, TwelveVoltsProgramSlower) {
  int slowpulses = 0, fullpulses = 0;
  {
    esocket full("27C64");
    full.progsetup();
    for (uint32_t a = 0; a < 32; ++a) fullpulses += full.programbyte(a, 0x00, 100 * us);
    EXPECT_EQ(full.warnings(), 0u);
  }
  esocket slow("27C64");
  slow.progsetup();
  slow.l.vpp = upp::v12;
  slow.apply();
  for (uint32_t a = 0; a < 32; ++a) slowpulses += slow.programbyte(a, 0x00, 100 * us);
  EXPECT_GT(slowpulses, fullpulses * 3 / 2);
  EXPECT_TRUE(slow.logged("/PGM pulse at VPP 12.0 V, under the 27C64's 12.50-13.00 V: programming slower"));
  EXPECT_EQ(slow.warnings(), 1u);
  EXPECT_EQ(slow.errors(), 0u);
}

// Set-up, hold, pulse width and verify order: warnings.
TEST(eprom, TimingWarnings) {
  {
    esocket s("27C64");
    s.progsetup();
    s.l.driving = true;
    s.l.data = 0x12;
    s.apply();
    s.l.prog = false;
    s.apply(1 * us);                     // data 1 us before /PGM falls
    s.l.prog = true;
    s.apply(1500 * us);                  // a 1.5 ms pulse
    s.l.driving = false;
    s.apply(1 * us);                     // data released 1 us after
    EXPECT_TRUE(s.logged("data set-up of 1.0 us before the /PGM pulse, under 2 us"));
    EXPECT_TRUE(s.logged("/PGM pulse of 1.500 ms, outside the 27C64's"));
    EXPECT_TRUE(s.logged("data hold of 1.0 us after the /PGM pulse, under 2 us"));
    EXPECT_EQ(s.warnings(), 3u);
    EXPECT_EQ(s.errors(), 0u);
  }
  {
    esocket s("2716");
    s.progsetup();
    s.l.driving = true;
    s.apply();
    s.l.prog = true;
    s.apply();
    s.l.prog = false;
    s.apply(60 * ms);
    s.l.addr = 1;
    s.apply(1 * us);
    EXPECT_TRUE(s.logged("CE/PGM pulse of 60.000 ms, outside the 2716's 45-55 ms"));
    EXPECT_TRUE(s.logged("address hold of 1.0 us after the CE/PGM pulse, under 2 us"));
    EXPECT_EQ(s.errors(), 0u);
  }
  {
    esocket s("27C512");
    s.progsetup();
    s.l.driving = true;
    s.apply();
    s.l.vpp = upp::v125;
    s.apply();
    s.l.xt = false;
    s.apply();
    s.l.xt = true;                       // /E up after 1 ms
    s.apply(1 * ms);
    s.l.vpp = upp::off;                  // /G/VPP down 1 us later
    s.apply(1 * us);
    s.l.driving = false;
    s.apply();
    s.l.xt = false;                      // verify 1 us after that
    s.apply(1 * us);
    EXPECT_TRUE(s.logged("/G/VPP fell 1.0 us after /E rose, under 2 us"));
    EXPECT_EQ(s.warnings(), 1u);
    EXPECT_EQ(s.errors(), 0u);
    s.l.xt = true;
    s.apply();
    s.l.vpp = upp::v125;
    s.apply();
    s.l.vpp = upp::off;
    s.apply();
    s.l.xt = false;
    s.apply(1 * us);
    EXPECT_TRUE(s.logged("/E fell 1.0 us after VPP was removed, under 2 us (VPP recovery)"));
  }
}

TEST(eprom, BusContention) {
  esocket s("27C256");
  s.l.ucc = true;
  s.apply();
  s.l.vpp = upp::v5;
  s.apply();
  s.l.driving = true;
  s.apply();
  EXPECT_TRUE(s.logged("bus contention: board data driver and EPROM outputs both on"));
  EXPECT_EQ(s.warnings(), 1u);
}

}  // namespace
