// The AT89C models at their pins: programming clears bits only, read
// back, erase, lock bits, signatures, the 20-pin address counter, the
// busy time, the AT89C55's address wiring, and the rule checks.
#include <algorithm>
#include <vector>

#include "sim/breaches.h"
#include "sim/at89.h"
#include "sim/clock.h"
#include "pinsocket.h"

namespace {

constexpr uint64_t us = 1000, ms = 1000000;

// A chip in a socket whose lines the test sets one by one, with its time.
struct socket : simtest::pinsocket<sim::at89, sim::part> {
  explicit socket(const char* name, const sim::faults& f = {})
      : pinsocket(*sim::findpart(name), f) {}
  bool pins20() const { return p.pins20; }
  // Strobe pin and RST by family.
  void strobe(bool high, uint64_t dt = 10 * us) {
    (pins20() ? l.prog : l.xt) = high;
    apply(dt);
  }
  // Power up as the data sheets recommend: Vcc, then RST, the mode, Upp.
  void poweron() {
    l = {};
    l.ucc = true;
    apply();
    l.prog = true;                       // P3.2 high, or RST high
    l.xt = !pins20();                    // ALE/PROG high at rest
    apply();
    l.vpp = sim::upp::v5;
    apply();
  }
  // Powered, driver on, write mode, Upp at 12 V for 50 us: ready to strobe.
  void writesetup() {
    poweron();
    l.driving = true;
    l.mode = 14;
    apply();
    l.vpp = sim::upp::v12;
    apply(50 * us);
  }
  void poweroff() {
    l = {};
    apply();
  }
  sim::upp proglevel() const { return p.prog5v ? sim::upp::v5 : sim::upp::v12; }
  // Strobe pin low lead ns after the last change, high width ns later.
  void pulse(uint64_t width, uint64_t lead = 10 * us) {
    strobe(false, lead);
    strobe(true, width);
  }
  // One programming operation at the current address.
  void program(uint8_t mode, uint64_t width = 100 * us) {
    l.mode = mode;
    apply();
    l.vpp = proglevel();
    apply(50 * us);
    pulse(width);
    apply(2 * ms);                       // write cycle over
    l.vpp = sim::upp::v5;
    apply(100 * us);
  }
  void next() {
    l.xt = true;
    apply(1 * us);
    l.xt = false;
    apply(1 * us);
  }
  void at(uint16_t a) {                  // 40-pin: address on the chain
    l.addr = a;
    apply();
  }
  void writebyte(uint16_t a, uint8_t v) {
    if (!pins20()) at(a);
    l.driving = true;
    l.data = v;
    program(14);
    l.driving = false;
    apply();
    if (pins20()) next();
  }
  uint8_t readat(uint8_t mode) {
    l.mode = mode;
    apply();
    return c->outputson() ? c->output() : 0xFF;
  }
  // Reads n bytes from 0 (20-pin counters start over at power-up).
  std::vector<uint8_t> read(uint16_t n, uint8_t mode = 12, uint16_t base = 0) {
    poweroff();
    poweron();
    std::vector<uint8_t> out;
    for (uint16_t a = 0; a < base + n; ++a) {
      if (!pins20()) at(a);
      if (a >= base) out.push_back(readat(mode));
      if (pins20()) next();
    }
    return out;
  }
  void erase() {
    poweron();
    program(1, 12 * ms);
    poweroff();
  }
};

struct sigcase {
  const char* name;
  uint8_t b1, b2;
};

class signature : public ::testing::TestWithParam<sigcase> {};

TEST_P(signature, ReadInModeZero) {
  const sigcase& sc = GetParam();
  socket s(sc.name);
  const uint16_t base = s.pins20() ? 0 : 0x30;
  EXPECT_EQ(s.read(3, 0, base), (std::vector<uint8_t>{0x1E, sc.b1, sc.b2}));
  if (!s.pins20()) {
    EXPECT_EQ(s.read(1, 0, 0x2F)[0], 0xFF);
  }
  EXPECT_EQ(s.errors(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    parts, signature,
    ::testing::Values(sigcase{"AT89C1051", 0x21, 0xFF}, sigcase{"AT89C2051", 0x21, 0xFF},
                      sigcase{"AT89C4051", 0x41, 0xFF}, sigcase{"AT89C51", 0x51, 0xFF},
                      sigcase{"AT89C52", 0x52, 0xFF}, sigcase{"AT89C55", 0x55, 0xFF},
                      sigcase{"AT89C51-5", 0x51, 0x05}, sigcase{"AT89C52-5", 0x52, 0x05},
                      sigcase{"AT89C55-5", 0x55, 0x05}),
    [](const auto& info) {
      std::string n = info.param.name;
      std::replace(n.begin(), n.end(), '-', '_');
      return n;
    });

class family : public ::testing::TestWithParam<const char*> {};

TEST_P(family, ProgrammingClearsBitsOnlyAndErase) {
  socket s(GetParam());
  s.poweron();
  s.writebyte(0, 0xF0);
  s.writebyte(1, 0x3C);
  s.writebyte(2, 0xFF);
  s.poweroff();
  EXPECT_EQ(s.read(3), (std::vector<uint8_t>{0xF0, 0x3C, 0xFF}));
  s.poweron();
  s.writebyte(0, 0x0F);                  // F0h AND 0Fh
  s.writebyte(1, 0xFF);                  // 1s do not come back
  s.poweroff();
  EXPECT_EQ(s.read(3), (std::vector<uint8_t>{0x00, 0x3C, 0xFF}));
  EXPECT_EQ(s.state.mem()[1], 0x3C);     // the image holds it
  s.erase();
  EXPECT_EQ(s.read(3), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(s.errors(), 0u);
}

TEST_P(family, LockBits) {
  socket s(GetParam());
  s.poweron();
  s.writebyte(0, 0x55);
  s.poweroff();
  // Lock bit 1: no more programming, still readable.
  s.poweron();
  s.program(15);
  s.poweroff();
  EXPECT_EQ(s.c->locks(), (std::array<bool, 3>{true, false, false}));
  s.poweron();
  s.writebyte(0, 0x00);
  s.poweroff();
  EXPECT_EQ(s.read(1)[0], 0x55);
  // Lock bits 1 and 2: reads give FFh; the signature stays readable.
  s.poweron();
  s.program(3);
  s.poweroff();
  EXPECT_EQ(s.read(1)[0], 0xFF);
  EXPECT_EQ(s.read(1, 0, s.pins20() ? 0 : 0x30)[0], 0x1E);
  EXPECT_NE(simtest::readfile(s.state.path() + ".meta").find("lock=1,2\n"), std::string::npos);
  // Lock bit 3 exists on the 40-pin parts only and changes nothing here.
  s.poweron();
  s.program(5);
  s.poweroff();
  EXPECT_EQ(s.c->locks()[2], !s.pins20());
  // Erase clears them all.
  s.erase();
  EXPECT_EQ(s.c->locks(), (std::array<bool, 3>{}));
  EXPECT_EQ(s.read(1)[0], 0xFF);
  s.poweron();
  s.writebyte(0, 0x12);
  s.poweroff();
  EXPECT_EQ(s.read(1)[0], 0x12);
  EXPECT_NE(simtest::readfile(s.state.path() + ".meta").find("lock=\n"), std::string::npos);
  EXPECT_EQ(s.errors(), 0u);
}

TEST_P(family, BusyForTheWriteCycleWithDataPolling) {
  socket s(GetParam());
  s.poweron();
  if (!s.pins20()) s.at(7);
  s.l.driving = true;
  s.l.data = 0x15;
  s.l.mode = 14;
  s.apply();
  s.l.vpp = s.proglevel();
  s.apply(50 * us);
  s.pulse(100 * us);
  const uint64_t end = s.t;
  s.apply(2 * us);                       // past the time BUSY takes to show
  EXPECT_FALSE(s.c->ready());
  // The chip reads busy until the write cycle ends; data polling shows
  // bit 7 complemented meanwhile.
  s.l.driving = false;
  s.l.vpp = sim::upp::v5;
  s.l.mode = 12;
  s.apply(98 * us);
  uint64_t lastbusy = 0;
  for (int i = 0; i < 30; ++i) {
    s.apply(100 * us);
    if (!s.c->ready()) {
      lastbusy = s.t - end;
      EXPECT_EQ(s.c->output(), 0x95);    // data polling: bit 7 complemented
    }
  }
  EXPECT_EQ(lastbusy, 1100 * us);        // busy at 1.1 ms, ready at 1.2 ms
  EXPECT_TRUE(s.c->ready());
  EXPECT_EQ(s.c->output(), 0x15);
  EXPECT_EQ(s.c->readyat(), end + sim::at89::writecycle);
  // Polled from 2 us after the strobe's end: the rest of the cycle was
  // waited out, in 11 reads that found it busy (at 2 us, 0.2 ms, ... 1.1 ms).
  EXPECT_EQ(s.c->readywait(), sim::at89::writecycle - 2 * us);
  EXPECT_EQ(s.errors(), 0u);
  EXPECT_EQ(s.c->busypolls(), 11u);
}

// A data read that finds the cycle over before the next READY read still
// leaves the polled wait counted; a cycle cut by power-off adds nothing.
TEST_P(family, ReadyWaitKeptWhenADataReadSeesTheEndFirst) {
  socket s(GetParam());
  for (const bool cut : {false, true}) {
    s.poweron();
    if (!s.pins20()) s.at(7);
    s.l.driving = true;
    s.l.data = 0x15;
    s.l.mode = 14;
    s.apply();
    s.l.vpp = s.proglevel();
    s.apply(50 * us);
    s.pulse(100 * us);
    s.apply(2 * us);
    EXPECT_FALSE(s.c->ready());
    s.l.driving = false;
    s.l.vpp = sim::upp::v5;
    s.l.mode = 12;
    s.apply(2 * ms);
    if (cut) {
      s.poweroff();
      s.poweron();
    } else {
      EXPECT_EQ(s.c->output(), 0x15);
    }
    EXPECT_TRUE(s.c->ready());
    EXPECT_EQ(s.c->readywait(), sim::at89::writecycle - 2 * us) << cut;
    s.poweroff();
  }
}

// BUSY takes time to show: a 40-pin part's RDY/BSY goes low up to 1 us
// after ALE/PROG rises (the whole 1 us modelled), a 20-pin part's within
// 50 ns, so at once on this time scale. A look before that, or at the very
// moment it shows, reads ready mid-write: one error per write, however
// often it looks.
TEST_P(family, ReadyLookedAtBeforeBusyCouldShow) {
  struct look {
    uint64_t after;  // ns after the strobe's end
    bool ready;
  };
  const bool pins20 = socket(GetParam()).pins20();
  const std::vector<look> looks =
      pins20 ? std::vector<look>{{0, false}, {1 * us, false}}
             : std::vector<look>{{0, true}, {500, true}, {1 * us, true}, {1 * us + 1, false},
                                 {2 * us, false}};
  for (const look& k : looks) {
    SCOPED_TRACE(k.after);
    socket s(GetParam());
    s.writesetup();
    s.pulse(100 * us);
    s.apply(k.after);
    EXPECT_EQ(s.c->ready(), k.ready);
    EXPECT_EQ(s.c->ready(), k.ready);
    EXPECT_EQ(s.errors(), k.ready ? 1u : 0u);
    EXPECT_EQ(s.logged("READY read before BUSY could show"), k.ready);
    s.apply(2 * ms);
    EXPECT_TRUE(s.c->ready());
    EXPECT_EQ(s.errors(), k.ready ? 1u : 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(parts, family, ::testing::Values("AT89C2051", "AT89C52", "AT89C55-5"));

TEST(chip20, CounterResetByRstAndSteppedByXtal1) {
  socket s("AT89C2051");
  s.poweron();
  s.writebyte(0, 0xA0);
  s.writebyte(1, 0xA1);
  s.writebyte(2, 0xA2);
  s.poweroff();
  s.poweron();
  s.l.mode = 12;
  s.apply();
  s.next();
  s.next();
  EXPECT_EQ(s.c->address(), 2);
  EXPECT_EQ(s.c->output(), 0xA2);
  // Upp 5 V -> 12 V -> 5 V is no reset; only the rise from 0 V is.
  s.l.vpp = sim::upp::v12;
  s.apply();
  s.l.vpp = sim::upp::v5;
  s.apply();
  EXPECT_EQ(s.c->address(), 2);
  s.l.vpp = sim::upp::off;
  s.apply();
  s.next();                              // RST low: no step
  s.l.vpp = sim::upp::v5;
  s.apply();
  EXPECT_EQ(s.c->address(), 0);
  EXPECT_EQ(s.c->output(), 0xA0);
  // Wrap at the size.
  for (int i = 0; i < 2048; ++i) s.next();
  EXPECT_EQ(s.c->address(), 0);
}

TEST(chip40, At89c55TakesA13AndA14Exchanged) {
  socket s("AT89C55");
  s.poweron();
  s.writebyte(0x2000, 0x13);             // chain bit 13 reaches A14
  s.writebyte(0x4000, 0x14);             // chain bit 14 reaches A13
  s.writebyte(0x1FFF, 0x0C);
  s.poweroff();
  EXPECT_EQ(s.state.mem()[0x4000], 0x13);
  EXPECT_EQ(s.state.mem()[0x2000], 0x14);
  EXPECT_EQ(s.state.mem()[0x1FFF], 0x0C);
}

TEST(chip40, At89c52IgnoresHigherLines) {
  socket s("AT89C52");
  s.poweron();
  s.writebyte(0x2005, 0x42);             // A13 is no address line here
  s.poweroff();
  EXPECT_EQ(s.state.mem()[0x0005], 0x42);
}

struct rulecase {
  const char* name;
  const char* part;
  void (*run)(socket&);
  bool error;
  const char* text;
  bool programmed;                       // byte 0 took 00h
};

void strobe(socket& s, uint64_t width, uint64_t setup = 50 * us) {
  s.poweron();
  if (!s.pins20()) s.at(0);
  s.l.driving = true;
  s.l.data = 0x00;
  s.l.mode = 14;
  s.apply();
  s.l.vpp = s.proglevel();
  s.apply();
  s.pulse(width, setup);
  s.apply(2 * ms);
}

const rulecase rules[] = {
    {"CleanStrobe", "AT89C2051", [](socket& s) { strobe(s, 100 * us); }, false, "", true},
    {"UnderOneUs", "AT89C2051",
     [](socket& s) {
       s.writesetup();
       s.l.prog = false;
       s.apply();
       s.l.prog = true;
       s.apply(400);
     },
     true, "PROG pulse of 0.4 us, under 1 us: byte 0000h not programmed", false},
    {"LongStrobe", "AT89C51", [](socket& s) { strobe(s, 111 * us); }, false,
     "ALE/PROG pulse of 111.0 us, over 110 us", true},
    {"UppSetup", "AT89C2051", [](socket& s) { strobe(s, 100 * us, 5 * us); }, false,
     "Upp set-up of 5.0 us", true},
    {"UppWithoutUcc", "AT89C2051",
     [](socket& s) {
       s.l.vpp = sim::upp::v5;
       s.apply();
     },
     true, "Upp 5 V with Ucc off", false},
    {"TwelveVoltsOn5VPart", "AT89C51-5",
     [](socket& s) {
       s.poweron();
       s.at(0);
       s.l.driving = true;
       s.l.mode = 14;
       s.apply();
       s.l.vpp = sim::upp::v12;
       s.apply(50 * us);
       s.pulse(100 * us);
     },
     false, "Upp at 12 V on a 5 V-programming part", true},
    {"FiveVoltsOn12VPart", "AT89C2051",
     [](socket& s) {
       s.poweron();
       s.l.driving = true;
       s.l.mode = 14;
       s.apply();
       s.pulse(100 * us);
     },
     true, "PROG pulse in a programming mode with Upp 5 V: nothing programmed", false},
    {"DataChangeDuringStrobe", "AT89C2051",
     [](socket& s) {
       s.writesetup();
       s.strobe(false);
       s.l.data = 0x01;
       s.apply();
       s.strobe(true);
     },
     true, "data change during PROG pulse: byte 0000h not programmed", false},
    {"ModeChangeDuringStrobe", "AT89C52",
     [](socket& s) {
       s.writesetup();
       s.strobe(false);
       s.l.mode = 12;
       s.apply();
       s.strobe(true);
     },
     true, "mode change during ALE/PROG pulse", false},
    {"AddressChangeDuringStrobe", "AT89C52",
     [](socket& s) {
       s.writesetup();
       s.strobe(false);
       s.at(1);
       s.strobe(true);
     },
     true, "address change during ALE/PROG pulse", false},
    {"StrobeWhileBusy", "AT89C2051",
     [](socket& s) {
       strobe(s, 100 * us);
       s.t -= 2 * ms;                     // back inside the write cycle
       s.l.data = 0x00;
       s.pulse(100 * us);
     },
     true, "PROG pulse while busy: ignored", true},
    {"StepWhileBusy", "AT89C2051",
     [](socket& s) {
       strobe(s, 100 * us);
       s.t -= 2 * ms;
       s.next();
     },
     true, "XTAL1 address step while busy", true},
    {"AddressWhileBusy", "AT89C51",
     [](socket& s) {
       strobe(s, 100 * us);
       s.t -= 2 * ms;
       s.at(3);
     },
     false, "address changed while busy", true},
    {"Contention", "AT89C2051",
     [](socket& s) {
       s.poweron();
       s.l.mode = 12;
       s.apply();
       s.l.driving = true;
       s.apply();
     },
     false, "bus contention", false},
    {"ShortXtal1", "AT89C2051",
     [](socket& s) {
       s.poweron();
       s.l.xt = true;
       s.apply(1 * us);
       s.l.xt = false;
       s.apply(150);
     },
     false, "XTAL1 high for 0.150 us", false},
    {"UppHold", "AT89C2051",
     [](socket& s) {
       strobe(s, 100 * us);
       s.t -= 2 * ms - 5 * us;
       s.l.vpp = sim::upp::v5;
       s.apply(0);
     },
     false, "Upp hold of", true},
    {"ShortErase", "AT89C2051",
     [](socket& s) {
       strobe(s, 100 * us);
       s.l.vpp = sim::upp::v5;
       s.apply();
       s.l.mode = 1;
       s.apply();
       s.l.vpp = sim::upp::v12;
       s.apply(50 * us);
       s.pulse(5 * ms);
     },
     true, "erase pulse of 5.000 ms, under 10 ms: chip not erased", true},
};

class rules_ : public ::testing::TestWithParam<rulecase> {};

TEST_P(rules_, Breach) {
  const rulecase& rc = GetParam();
  socket s(rc.part);
  rc.run(s);
  if (*rc.text) {
    EXPECT_TRUE(s.logged(rc.text)) << (sim::breaches().lines().empty()
                                           ? std::string("nothing logged")
                                           : sim::breaches().lines().front().text);
    EXPECT_EQ(rc.error ? s.errors() : s.warnings(), 1u);
  } else {
    EXPECT_EQ(s.errors() + s.warnings(), 0u);
  }
  if (!rc.error) {
    EXPECT_EQ(s.errors(), 0u);
  }
  EXPECT_EQ(s.state.mem()[0] == 0x00, rc.programmed);
}

INSTANTIATE_TEST_SUITE_P(cases, rules_, ::testing::ValuesIn(rules),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
