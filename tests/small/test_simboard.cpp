// The small board layer on the simulated PC (virtual time): the presence
// test on each kind of port, the board's lines at the socket, the fixed
// short wait on both clocks, and the chip procedures against an AT89C2051
// with the breaches they leave.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/bios.h"
#include "platform/ioport.h"
#include "platform/timebase.h"
#include "sim/breaches.h"
#include "sim/inspect.h"
#include "small/at89.h"
#include "smalltest.h"
#include "tests/testkit.h"

namespace {

using sim::portkind;

class smallsim : public ::testing::Test {
 protected:
  testkit::tempfolder folder{"kandip-sim"};
  std::filesystem::path dir = folder.path;
  bool up = false;

  void SetUp() override { smalltest::resetstate(); }
  void TearDown() override { stop(); }

  void start(std::array<portkind, 4> ports, sim::faults f = {}, const char* chip = "AT89C2051") {
    sim::config cfg;
    cfg.virtualtime = true;
    cfg.chip = chip;
    cfg.statefile = (dir / "chip.bin").string();
    cfg.reportfile = (dir / "report.txt").string();
    cfg.ports = ports;
    cfg.own = portkind::small;
    cfg.fault = std::move(f);
    std::string err;
    ASSERT_TRUE(sim::start(cfg, err)) << err;
    pc::attachsim();
    up = true;
  }
  void stop() {
    if (!up) return;
    pc::detachsim();
    sim::stop();
    up = false;
  }
  void onlpt(int n) { kandip::setports(pc::biosword(static_cast<uint16_t>(0x08 + 2 * (n - 1)))); }

  std::vector<uint8_t> memory() const {
    const std::string bytes = testkit::readfile(dir / "chip.bin");
    return {bytes.begin(), bytes.end()};
  }
};

struct loopcase {
  const char* name;
  portkind kind;
  const char* fault;
  int found;
};

// The program's own board answers 55h and AAh; the main board, an empty
// port, a dead board and a broken read-back do not.
TEST_F(smallsim, looptestoneachport) {
  const loopcase cases[] = {{"small", portkind::small, "", 1},
                            {"board", portkind::board, "", 1},
                            {"main", portkind::main, "", 0},
                            {"empty", portkind::empty, "", 0},
                            {"nopower", portkind::small, "nopower", 0},
                            {"noboard", portkind::small, "noboard", 0}};
  for (const loopcase& c : cases) {
    SCOPED_TRACE(c.name);
    sim::faults f;
    std::string err;
    if (*c.fault) {
      ASSERT_TRUE(sim::parsefaults(c.fault, f, err)) << err;
    }
    start({c.kind, portkind::none, portkind::none, portkind::none}, f);
    smalltest::resetstate();
    onlpt(1);
    pc::outportb(kandip::brd.ctrlport, kandip::brd.ctrlshadow);
    EXPECT_EQ(kandip::looptest(), c.found);
    if (c.kind != portkind::main) {
      const sim::smallboard* b = sim::smallboardat(1);
      ASSERT_NE(b, nullptr);
      EXPECT_FALSE(b->lines().ucc);
      EXPECT_EQ(b->lines().vpp, sim::upp::off);
    }
    EXPECT_EQ(sim::breaches().errors(), 0u);
    stop();
  }
}

// Upp off leaves RST/VPP at Ucc; the data latch reaches P1 bit-reversed
// back; the 3-bit mode drives P3.5 and P3.7 from the same bit.
TEST_F(smallsim, linesatthesocket) {
  start({portkind::small, portkind::none, portkind::none, portkind::none});
  onlpt(1);
  pc::outportb(kandip::brd.ctrlport, kandip::brd.ctrlshadow);
  const sim::smallboard& b = *sim::smallboardat(1);
  kandip::uccset();
  EXPECT_TRUE(b.lines().ucc);
  EXPECT_EQ(b.lines().vpp, sim::upp::v5);
  kandip::uppon();
  EXPECT_EQ(b.lines().vpp, sim::upp::v12);
  kandip::uppoff();
  kandip::setmode(5);
  EXPECT_EQ(b.lines().mode, 0x0D);
  kandip::setmode(3);
  EXPECT_EQ(b.lines().mode, 0x03);
  kandip::dataoutset();
  kandip::dataout(0x01);
  EXPECT_TRUE(b.lines().driving);
  EXPECT_EQ(b.lines().data, 0x01);
  EXPECT_EQ(kandip::datain(), 0x01);
  kandip::ledon();
  EXPECT_TRUE(b.ledlit());
  kandip::ledoff();
  EXPECT_FALSE(b.ledlit());
  kandip::poweroff();
  EXPECT_FALSE(b.lines().ucc);
  EXPECT_FALSE(b.lines().driving);
}

// 100 us a unit: exact on the virtual clock, never shorter on the real one.
TEST_F(smallsim, shortwaitisfixed) {
  start({portkind::small, portkind::none, portkind::none, portkind::none});
  uint64_t t0 = sim::now();
  kandip::shortwait(5);
  EXPECT_EQ(sim::now() - t0, 500000u);
  stop();
  for (int n : {1, 5}) {
    t0 = pc::clockns();
    kandip::shortwait(n);
    EXPECT_GE(pc::clockns() - t0, uint64_t(n) * 100000u);
  }
}

// Erase, write, read back, lock both bits, signature: the chip holds the
// image, no error is recorded, and the warnings are the ones the board's
// timing gives: each 1 ms strobe over 110 us, and the Upp hold of 3 us
// where erase and lock drop Upp right after PROG rises.
TEST_F(smallsim, procedureson2051) {
  start({portkind::small, portkind::none, portkind::none, portkind::none});
  smalltest::keyinput none("");
  onlpt(1);
  pc::outportb(kandip::brd.ctrlport, kandip::brd.ctrlshadow);
  for (int a = 0; a < 64; ++a) kandip::img.imagebuffer[a] = static_cast<uint8_t>(a * 7 + 3);
  kandip::chiperase();
  kandip::writepass(64);
  kandip::readpass(64);
  for (int a = 0; a < 64; ++a) ASSERT_EQ(kandip::img.readbuffer[a], kandip::img.imagebuffer[a]) << a;
  kandip::writelock(kandip::modelock1);
  kandip::writelock(kandip::modelock2);
  const kandip::signaturebytes s = kandip::readsignature();
  EXPECT_EQ(s.b[0], 0x1E);
  EXPECT_EQ(s.b[1], 0x21);
  EXPECT_EQ(sim::breaches().errors(), 0u);
  unsigned strobe = 0, hold = 0;
  for (const sim::breach& b : sim::breaches().lines()) {
    if (b.text.rfind("PROG pulse of 100", 0) == 0 && b.text.find("over 110 us") != std::string::npos)
      ++strobe;
    else if (b.text.find("Upp hold") != std::string::npos) ++hold;
    else ADD_FAILURE() << b.text;
  }
  EXPECT_EQ(strobe, 64u + 2u);
  EXPECT_EQ(hold, 3u);
  stop();
  const auto mem = memory();
  ASSERT_GE(mem.size(), 64u);
  for (int a = 0; a < 64; ++a) EXPECT_EQ(mem[a], static_cast<uint8_t>(a * 7 + 3)) << a;
  const std::string meta = testkit::readfile(dir / "chip.bin.meta");
  EXPECT_NE(meta.find("lock=1,2"), std::string::npos) << meta;
}

// The byte steps as first written: Upp falls while PROG is still low, the
// strobe is cut and the byte is lost. This is why the write ends the
// strobe before it waits for READY and lets Upp go after it.
TEST_F(smallsim, uppoffinsidethestrobeprogramsnothing) {
  start({portkind::small, portkind::none, portkind::none, portkind::none});
  onlpt(1);
  pc::outportb(kandip::brd.ctrlport, kandip::brd.ctrlshadow);
  kandip::chiperase();
  kandip::poweron();
  kandip::setmode(kandip::modewrite);
  kandip::uppset();
  kandip::dataoutset();
  kandip::dataout(0x00);
  kandip::uppon();
  kandip::progres();
  pc::delayms(1);
  while (!kandip::readyin()) {
  }
  kandip::uppoff();
  kandip::progset();
  kandip::uppres();
  kandip::dataoutres();
  kandip::poweroff();
  EXPECT_EQ(sim::breaches().errors(), 1u);
  ASSERT_FALSE(sim::breaches().lines().empty());
  bool seen = false;
  for (const sim::breach& b : sim::breaches().lines())
    seen = seen || (b.error && b.text.find("Upp change during PROG pulse") != std::string::npos);
  EXPECT_TRUE(seen);
  stop();
  EXPECT_EQ(memory().at(0), 0xFF);
}

}  // namespace

namespace {

// --sim-ports names the kinds; board is the program's own, resolved when
// the machine starts.
TEST(smallports, kindsbyname) {
  std::array<sim::portkind, 4> p{};
  std::string err;
  ASSERT_TRUE(sim::parseports("small,main,board,empty", p, err)) << err;
  EXPECT_EQ(p, (std::array<sim::portkind, 4>{sim::portkind::small, sim::portkind::main,
                                              sim::portkind::board, sim::portkind::empty}));
  EXPECT_FALSE(sim::parseports("tiny", p, err));
  EXPECT_NE(err.find("main, small"), std::string::npos);
}

}  // namespace
