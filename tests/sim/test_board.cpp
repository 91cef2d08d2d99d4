// The main board driven by hand-written register sequences: chain shift
// and latch, output enable, read-back, loop-back, READY.
#include "sim/inspect.h"
#include "simtest.h"

using simtest::lpt;

namespace {

// Fixture for the board on the first port, with port writing to its default base 378h. b()
// dereferences what boardat(1) returns, so call it only between start() and finish().
struct boardtest : simtest::machinetest {
  lpt port;
  const sim::mainboard& b() { return *sim::boardat(1); }
};

TEST_F(boardtest, ChainLatchPutsValuesOnOutputsOnlyWhenEnabled) {
  start("none");
  port.ctrl(0x00);                       // pin 1 high: outputs off
  // Ucc on, Upp 12 V switch, mode 5, LED lit.
  port.send(0x5A, 0x8123, 0x01 | 0x02 | 5 << 3);
  EXPECT_EQ(b().shiftdata(), 0x5A);
  EXPECT_EQ(b().shiftaddr(), 0x8123);
  // 2Bh is 01h for Ucc, 02h for the 12 V switch and 5 << 3 = 28h for the mode; bit 7 is 0, which
  // lights the LED.
  EXPECT_EQ(b().shiftctrl(), 0x2B);
  EXPECT_FALSE(b().lines().ucc);
  EXPECT_EQ(b().lines().vpp, sim::upp::off);
  EXPECT_EQ(b().lines().mode, 0);
  EXPECT_FALSE(b().ledlit());

  // No new latch pulse is needed: the values latched while the outputs were off appear as soon as
  // C0 is set.
  port.setc(0x01, true);                 // pin 1 low: outputs on
  EXPECT_TRUE(b().lines().ucc);
  // The switch gives 12 V and not 12.5 V because address 8123h has bit 15 set.
  EXPECT_EQ(b().lines().vpp, sim::upp::v12);
  EXPECT_EQ(b().lines().mode, 5);
  EXPECT_EQ(b().lines().addr, 0x8123);
  EXPECT_EQ(b().lines().data, 0x5A);
  EXPECT_FALSE(b().lines().driving);
  EXPECT_TRUE(b().ledlit());

  // Shifting without the latch changes nothing at the outputs.
  port.shift(0xC3, 0x0456, 0x80 | 0x04 | 9 << 3);
  // The shift register already holds the new control byte while lines() still shows the old
  // latched one.
  EXPECT_EQ(b().shiftctrl(), 0x80 | 0x04 | 9 << 3);
  EXPECT_EQ(b().lines().mode, 5);
  EXPECT_EQ(b().lines().addr, 0x8123);
  EXPECT_TRUE(b().ledlit());
  port.latch();
  EXPECT_EQ(b().lines().mode, 9);
  EXPECT_EQ(b().lines().vpp, sim::upp::v5);
  EXPECT_EQ(b().lines().data, 0xC3);
  EXPECT_FALSE(b().lines().ucc);
  EXPECT_FALSE(b().ledlit());
}

TEST_F(boardtest, UppLevelFollowsAddressBit15) {
  start("none");
  port.ctrl(0x01);
  // With control bit 1 set, address bit 15 chooses the level: 8000h gives 12 V, 7FFFh gives 12.5
  // V. Bit 2 gives 5 V, and with neither bit Upp stays off even at 8000h.
  const struct { uint8_t ctl; uint16_t addr; sim::upp want; } cases[] = {
      {0x00, 0x8000, sim::upp::off}, {0x04, 0x0000, sim::upp::v5},
      {0x02, 0x8000, sim::upp::v12}, {0x02, 0x7FFF, sim::upp::v125},
  };
  for (const auto& c : cases) {
    port.send(0, c.addr, c.ctl | 0x01);
    EXPECT_EQ(b().lines().vpp, c.want) << int(c.ctl) << " " << c.addr;
  }
}

TEST_F(boardtest, DirectLinesFromDataRegister) {
  start("none");
  port.ctrl(0x01);
  port.data(0x00);                       // D5 0: XT high; D7 0: PROG high
  EXPECT_TRUE(b().lines().xt);
  EXPECT_TRUE(b().lines().prog);
  EXPECT_FALSE(b().lines().driving);
  // B0h sets D7, D5 and D4: PROG and XT go low, as both are inverted, and the data driver turns
  // on.
  port.data(0xB0);
  EXPECT_FALSE(b().lines().xt);
  EXPECT_FALSE(b().lines().prog);
  EXPECT_TRUE(b().lines().driving);
  port.ctrl(0x00);                       // the driver is off with the outputs
  EXPECT_FALSE(b().lines().driving);
}

TEST_F(boardtest, ReadBackGivesBusBit7FirstInverted) {
  start("none");
  port.ctrl(0x01);
  port.send(0xA5, 0, 0x80);
  port.setd(0x10, true);                 // driver puts A5h on the bus
  port.setc(0x08, true);                 // load
  const uint8_t want = 0xA5;
  // The load already presents bit 7, so status is read before each clock. For A5h, S5 reads 0, 1,
  // 0, 1, 1, 0, 1, 0.
  for (int bit = 7; bit >= 0; --bit) {
    const bool s5 = port.status() & 0x20;
    EXPECT_EQ(s5, !(want >> bit & 1)) << "bit " << bit;
    port.data(port.d | 0x01);
    port.data(port.d & ~0x01);
  }
  port.setc(0x08, false);
  // The helper must agree with the sequence spelled out above. Its D0 clocks leave D4 set, so the
  // driver keeps A5h on the bus.
  EXPECT_EQ(port.readbus(), 0xA5);
  port.setd(0x10, false);                // nothing drives: pull-ups
  EXPECT_EQ(port.readbus(), 0xFF);
}

TEST_F(boardtest, ReadyReadsZeroWithEmptySocket) {
  start("none");
  EXPECT_EQ(port.status() & 0x40, 0);
}

// One port set-up for the loop-back test. An empty fault string means no fault; answers tells
// whether status bit 7 follows D3 inverted.
struct loopcase {
  const char* name;
  sim::portkind kind;
  const char* fault;
  bool answers;
};

struct loopback : boardtest, ::testing::WithParamInterface<loopcase> {};

TEST_P(loopback, Pin5ToPin11) {
  const loopcase& c = GetParam();
  // Ports and faults must be in cfg before start(), which hands it to the machine.
  cfg.ports = {c.kind, sim::portkind::none, sim::portkind::none, sim::portkind::none};
  std::string err;
  ASSERT_TRUE(sim::parsefaults(c.fault, cfg.fault, err)) << err;
  start("none");
  port.data(0x08);
  const uint8_t high = port.status();
  port.data(0x00);
  const uint8_t low = port.status();
  // Bit 7 reads 0 with D3 high in either case, so only the reading with D3 low tells a working
  // board from a missing or dead one.
  if (c.answers) {
    EXPECT_EQ(high & 0x80, 0);
    EXPECT_EQ(low & 0x80, 0x80);
  } else {
    EXPECT_EQ(high & 0x80, 0);
    EXPECT_EQ(low & 0x80, 0);
  }
  if (c.kind == sim::portkind::empty || std::string(c.fault) == "nopower") {
    // Undriven status lines float high, and the port inverts pin 11, so bit 7 alone reads 0: 7Fh.
    EXPECT_EQ(high, 0x7F);
    EXPECT_EQ(low, 0x7F);
  }
}

INSTANTIATE_TEST_SUITE_P(
    cases, loopback,
    ::testing::Values(loopcase{"board", sim::portkind::board, "", true},
                      loopcase{"noboard", sim::portkind::board, "noboard", false},
                      loopcase{"nopower", sim::portkind::board, "nopower", false},
                      loopcase{"empty", sim::portkind::empty, "", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(boardtest, NopowerBoardDrivesNothing) {
  cfg.fault.nopower = true;
  start("AT89C2051");
  port.ctrl(0x01);
  port.send(0, 0, 0x01 | 0x04);          // LED bit 0: lit on a live board
  port.data(0x00);                       // PROG and XT would be high
  EXPECT_FALSE(b().lines().ucc);
  EXPECT_EQ(b().lines().vpp, sim::upp::off);
  EXPECT_FALSE(b().lines().prog);
  EXPECT_FALSE(b().lines().xt);
  EXPECT_FALSE(b().ledlit());
  EXPECT_EQ(port.readbus(), 0x00);       // status floats high: every bit reads 0
  EXPECT_EQ(simtest::reportvalue(finish(), "led"), "off");
}

TEST_F(boardtest, PortsAndBiosTable) {
  cfg.ports = {sim::portkind::board, sim::portkind::empty, sim::portkind::none,
               sim::portkind::board};
  start("AT89C2051");
  // The words from 08h on hold the port bases in order. An empty port still has its address; a
  // port of kind none leaves 0.
  EXPECT_EQ(sim::biosword(0x08), 0x378);
  EXPECT_EQ(sim::biosword(0x0A), 0x278);
  EXPECT_EQ(sim::biosword(0x0C), 0);
  EXPECT_EQ(sim::biosword(0x0E), 0x2BC);
  // The chip sits on the highest-numbered board port.
  ASSERT_NE(sim::boardat(4), nullptr);
  EXPECT_EQ(sim::boardat(4)->socket(), sim::socketchip());
  EXPECT_EQ(sim::boardat(1)->socket(), nullptr);
  EXPECT_EQ(sim::in(0x3BD), 0xFF);       // no port there
  EXPECT_EQ(sim::in(0x279), 0x7F);       // empty port
  // A second lpt keeps its own copies of the data and control registers, so its bit changes cannot
  // mix with those of port.
  lpt p4{0x2BC};
  p4.ctrl(0x01);
  p4.send(0, 0, 0x01);
  EXPECT_TRUE(sim::boardat(4)->lines().ucc);
  EXPECT_FALSE(sim::boardat(1)->lines().ucc);
  // finish() stops the machine and fills report, so it has to run before the next line reads
  // report.
  EXPECT_EQ(finish().find("chip=AT89C2051") != std::string::npos, true);
  EXPECT_EQ(simtest::reportvalue(report, "ucc"), "1");
}

TEST_F(boardtest, VirtualTimeCountsAccessesAndAdvance) {
  start("none");
  const uint64_t t0 = sim::now();
  sim::out(0x378, 0);
  (void)sim::in(0x379);
  sim::advance(12345);
  // Two port accesses cost 1000 ns each and advance() adds its 12345 ns; reading now() costs
  // nothing.
  EXPECT_EQ(sim::now() - t0, 2000u + 12345u);
}

TEST_F(boardtest, TicksStartAtNoonAndHold) {
  start("none");
  // 1800B0h is the BIOS tick count of a whole day. Half of it is C0058h, so the few ticks added
  // below never carry into the high word.
  const uint32_t noon = 0x1800B0 / 2;
  auto ticks = [] { return uint32_t(sim::biosword(0x6E)) << 16 | sim::biosword(0x6C); };
  EXPECT_EQ(ticks(), noon);
  sim::advance(1000000000ull);           // one second: 18.2 ticks
  EXPECT_EQ(ticks(), noon + 18);
  sim::holdticks(true);
  sim::advance(1000000000ull);
  EXPECT_EQ(ticks(), noon + 18);
  sim::holdticks(false);
  // Holding freezes the count but not the clock: after release it jumps to the full two seconds,
  // 36.4 ticks cut to 36.
  EXPECT_EQ(ticks(), noon + 36);
}

TEST_F(boardtest, TonesCounted) {
  start("none");
  sim::tone(440);
  sim::notone();
  sim::tone(880);
  sim::tone(300);
  sim::notone();
  // Each tone() call counts, even 300 straight after 880 with no notone() between them, so the
  // total is 3 and not 2.
  EXPECT_EQ(simtest::reportvalue(finish(), "tones"), "3");
  EXPECT_EQ(simtest::reportvalue(report, "chip"), "none");
}

}  // namespace
