// Fault injection, option parsing, the chip's state file, the report and
// the trace, through a started machine.
#include <sys/stat.h>

#include "sim/clock.h"
#include "sim/inspect.h"
#include "sim/parts.h"
#include "simtest.h"

using simtest::lpt;

namespace {

// One list carries every form a value may take: `stuck` takes 0x10, a bare 5, 7FFh with its
// suffix, and 1234, which comes back as 0x1234. Repeated `stuck` items add up in the order given,
// while the other keys hold a single value.
TEST(options, Faults) {
  sim::faults f;
  std::string err;
  ASSERT_TRUE(sim::parsefaults(
      "noboard,neverready,stuck=0x10:0x81,stuck=5:3,stuck=7FFh:c0,stuck=1234:10,weak=3,sig=1e:99:0F",
      f, err))
      << err;
  EXPECT_TRUE(f.noboard);
  EXPECT_FALSE(f.nopower);
  EXPECT_TRUE(f.neverready);
  // stuck= is hex, as every address the programs show.
  ASSERT_EQ(f.stuck.size(), 4u);
  EXPECT_EQ(f.stuck[0], (std::pair<uint16_t, uint8_t>{0x10, 0x81}));
  EXPECT_EQ(f.stuck[1], (std::pair<uint16_t, uint8_t>{5, 3}));
  EXPECT_EQ(f.stuck[2], (std::pair<uint16_t, uint8_t>{0x7FF, 0xC0}));
  EXPECT_EQ(f.stuck[3], (std::pair<uint16_t, uint8_t>{0x1234, 0x10}));
  EXPECT_EQ(f.weak, 3);
  EXPECT_TRUE(f.othersig);
  EXPECT_EQ(f.sig, (std::array<uint8_t, 3>{0x1E, 0x99, 0x0F}));
  // The same struct goes in again, and the two external-voltage options may stand together in one
  // list: the flag is set and the voltage is still stored.
  ASSERT_TRUE(sim::parsefaults("noextvpp,extvpp=21.5", f, err)) << err;
  EXPECT_TRUE(f.noextvpp);
  EXPECT_EQ(f.extvpp, 21.5);
  // The bases matter here: 10000 and 100 would fit an address and a byte in decimal, but as hex
  // they are 65536 and 256, one past each limit. The signed and blank-led numbers are ones that
  // strtoul or strtod would take, so the parser must refuse them itself.
  for (const char* bad : {"nothing", "stuck=1", "stuck=0x10000:1", "stuck=1:256", "weak=0",
                          "weak=x", "sig=1E:21", "sig=1E:21:1FF", "noboard=1", "stuck=-1:1",
                          "extvpp=", "extvpp=0", "extvpp=31", "extvpp=25V", "noextvpp=1",
                          "sig=-1:21:FF", "sig=+1:21:FF", "sig= 1:21:FF", "stuck= 1:1",
                          "stuck=1:+1", "stuck=0x:1", "weak=99999999999999999999", "sig=0x:21:FF",
                          "extvpp= 21", "extvpp=+21", "extvpp=2e1", "extvpp=0x15",
                          "stuck=10000:1", "stuck=1:100", "stuck=h:1", "stuck=0x10h:1",
                          "stuck=1g:1"}) {
    // A fresh struct for each bad item keeps one refusal from colouring the next. The message must
    // quote the whole item, so that the user can find it in a long list.
    sim::faults g;
    EXPECT_FALSE(sim::parsefaults(bad, g, err)) << bad;
    EXPECT_NE(err.find(bad), std::string::npos) << err;
  }
}

// On real time the clock stands still while the simulator does its own
// file work, nested or not (an erase that also clears lock bits), and
// runs on outside it.
TEST(clock, StandsStillDuringTheSimulatorsOwnWork) {
  namespace clk = sim::clock;
  // Burns host time without sleeping. It reads the host's own counter, which keeps running while
  // the simulated clock stands still, so the loop still ends inside a standstill.
  const auto spin = [](uint64_t ns) {
    const uint64_t end = clk::hostns() + ns;
    while (clk::hostns() < end) {
    }
  };
  clk::startclock(false);
  const uint64_t t0 = clk::now();
  {
    const clk::standstill outer;
    {
      const clk::standstill inner;
      spin(2000000);
    }
    // This second wait runs after the inner guard has gone but while the outer one lives. A guard
    // that restarted the clock on leaving, without regard to nesting, would let these 2 ms through
    // and break the 1 ms bound below.
    spin(2000000);
  }
  const uint64_t t1 = clk::now();
  EXPECT_GE(t1, t0);
  EXPECT_LT(t1 - t0, 1000000u) << "the 4 ms of work are no simulated time";
  spin(1000000);
  EXPECT_GE(clk::now() - t1, 1000000u);
  clk::startclock(true);
  {
    // On the virtual clock a standstill holds nothing back: the 5 ns added under it show in full.
    // That the reading is exactly 5 also proves that startclock begins again from zero.
    const clk::standstill off;
    clk::vnow += 5;
  }
  EXPECT_EQ(clk::now(), 5u);
}

TEST(options, PortsAndChips) {
  std::array<sim::portkind, 4> p{};
  std::string err;
  ASSERT_TRUE(sim::parseports("empty,board", p, err));
  EXPECT_EQ(p, (std::array<sim::portkind, 4>{sim::portkind::empty, sim::portkind::board,
                                              sim::portkind::none, sim::portkind::none}));
  // Five names for four ports must fail, not drop the last one.
  EXPECT_FALSE(sim::parseports("board,board,board,board,board", p, err));
  EXPECT_FALSE(sim::parseports("board,printer", p, err));
  EXPECT_NE(err.find("printer"), std::string::npos);
  for (const char* name : {"AT89C1051", "AT89C4051", "AT89C55-5", "none", "2716", "2732", "2732A",
                           "27C64", "27C128", "27C256", "27C512"})
    EXPECT_TRUE(sim::knownchip(name)) << name;
  // Names must match exactly, including case and the letter C: 27C64 is known, 2764 is not.
  for (const char* name : {"AT89C2052", "", "at89c2051", "27C010", "27c512", "2764"})
    EXPECT_FALSE(sim::knownchip(name)) << name;
}

// Drives the programmer by register writes alone, so the tests depend on the simulated hardware
// and not on the program's own driver. In the last argument of send, bit 0 is Ucc, bit 1 is 12 V,
// bit 2 is 5 V, and the mode sits from bit 3 up: 0x85 | 14 << 3 is 0xF5.
struct faulttest : simtest::machinetest {
  lpt port;
  // The 20-pin write sequence at the registers: power, mode 14, 12 V,
  // driver on, one strobe per byte, a step after each.
  void powerup() {
    // 0xA0 sets 0x80 and 0x20, which are inverted at the chip, so PROG and XTAL1 start low. Bit
    // 0x10, the data driver, stays clear. PROG goes high later, once Ucc has had 50 ms.
    port.data(0xA0);
    port.ctrl(0x02);
    port.send(0, 0, 0x80);
    port.setc(0x01, true);
    port.send(0, 0, 0x81);                     // Ucc
    sim::advance(50000000);
    port.setd(0x80, false);                    // PROG line high
    port.send(0, 0, 0x85);                     // Upp 5 V: RST high, counter 0
    sim::advance(50000000);
  }
  void powerdown() {
    // Goes down in the reverse order: 12 V back to 5 V, driver off, Upp off, and Ucc last.
    // Dropping Ucc while 12 V is still on would be logged as an error.
    port.send(0, 0, 0x85);
    port.setd(0x10, false);
    port.setd(0x80, true);
    port.send(0, 0, 0x81);
    port.send(0, 0, 0x80);
  }
  // Programs the bytes from address 0 upward, since powerup leaves the counter at 0. It does not
  // erase first.
  void write(const std::vector<uint8_t>& bytes) {
    powerup();
    port.send(0, 0, 0x85 | 14 << 3);
    port.setd(0x10, true);
    for (uint8_t b : bytes) {
      // The byte and 12 V are up 50 us before PROG falls, and the pulse lasts 100 us. Times are in
      // nanoseconds.
      port.send(b, 0x8000, 0x83 | 14 << 3);    // 12 V
      sim::advance(50000);
      port.setd(0x80, true);                   // PROG low
      sim::advance(100000);
      port.setd(0x80, false);
      // A millisecond passes before the first look at READY, then the loop waits for bit 0x40 to
      // clear. With the neverready fault this loop would not end, so that test works the lines
      // itself.
      sim::advance(1000000);
      while (port.status() & 0x40) sim::advance(10000);
      port.send(b, 0, 0x85 | 14 << 3);
      sim::advance(100000);
      // One XTAL1 pulse moves the counter to the next byte. It comes after Upp is back at 5 V, so
      // the address does not change under 12 V.
      port.setd(0x20, false);                  // XTAL1 high
      port.setd(0x20, true);
    }
    powerdown();
  }
  // Mode 12 reads the code bytes and mode 0 the signature. The first byte needs no pulse because
  // the counter is already at 0; each pulse after a read brings up the next. The data driver stays
  // off, leaving the bus to the chip.
  std::vector<uint8_t> read(size_t n, uint8_t mode = 12) {
    powerup();
    port.send(0, 0, 0x85 | mode << 3);
    std::vector<uint8_t> out;
    for (size_t i = 0; i < n; ++i) {
      out.push_back(port.readbus());
      port.setd(0x20, false);
      port.setd(0x20, true);
    }
    powerdown();
    return out;
  }
  // A single 30 ms PROG pulse in mode 1 at 12 V clears the whole array, against 100 us for one
  // byte in write.
  void erase() {
    powerup();
    port.send(0, 0, 0x85 | 1 << 3);
    port.send(0, 0x8000, 0x83 | 1 << 3);
    sim::advance(50000000);
    port.setd(0x80, true);
    sim::advance(30000000);
    port.setd(0x80, false);
    powerdown();
  }
  // Same pulse as a byte write, but in mode 15 and with no data or address step.
  void lockbit1() {
    powerup();
    port.send(0, 0, 0x85 | 15 << 3);
    port.send(0, 0x8000, 0x83 | 15 << 3);
    sim::advance(50000);
    port.setd(0x80, true);
    sim::advance(100000);
    port.setd(0x80, false);
    powerdown();
  }
};

TEST_F(faulttest, CleanWriteThroughTheRegisters) {
  start();
  write({0x12, 0x34, 0xFF, 0x00});
  // Five bytes are read after four were written: the fifth shows that the write stopped where it
  // should and left the next cell erased.
  EXPECT_EQ(read(5), (std::vector<uint8_t>{0x12, 0x34, 0xFF, 0x00, 0xFF}));
  EXPECT_EQ(read(3, 0), (std::vector<uint8_t>{0x1E, 0x21, 0xFF}));
  finish();
  EXPECT_EQ(simtest::reportvalue(report, "errors"), "0") << report;
  EXPECT_EQ(simtest::reportvalue(report, "ucc"), "0");
  EXPECT_EQ(simtest::reportvalue(report, "upp"), "off");
  EXPECT_EQ(simtest::reportvalue(report, "led"), "off");
}

TEST_F(faulttest, Stuck) {
  // Faults go into cfg before start. The mask names bits that read as 1 whatever was written: 0x00
  // at address 1 comes back as 0x81, and its neighbours are unaffected.
  cfg.fault.stuck = {{1, 0x81}};
  start();
  write({0x00, 0x00, 0x00});
  EXPECT_EQ(read(3), (std::vector<uint8_t>{0x00, 0x81, 0x00}));
}

TEST_F(faulttest, WeakNeedsRepeatedCyclesThroughErase) {
  // With a weak value of 2 the first write leaves the cell at 0xFF and the second one takes. The
  // erase between them must not set the count back, or the byte would never program.
  cfg.fault.weak = 2;
  start();
  write({0x5A});
  EXPECT_EQ(read(1)[0], 0xFF);
  erase();
  write({0x5A});
  EXPECT_EQ(read(1)[0], 0x5A);
}

TEST_F(faulttest, OtherSignature) {
  cfg.fault.othersig = true;
  cfg.fault.sig = {0x1E, 0x51, 0xFF};
  start();
  EXPECT_EQ(read(3, 0), (std::vector<uint8_t>{0x1E, 0x51, 0xFF}));
}

TEST_F(faulttest, NeverReady) {
  cfg.fault.neverready = true;
  start();
  powerup();
  port.send(0, 0, 0x85 | 14 << 3);
  port.setd(0x10, true);
  port.send(0x00, 0x8000, 0x83 | 14 << 3);
  sim::advance(50000);
  // READY is checked before the strobe as well, so the busy state seen later comes from the write
  // and not from the power-up.
  EXPECT_EQ(port.status() & 0x40, 0);
  port.setd(0x80, true);
  sim::advance(100000);
  port.setd(0x80, false);
  sim::advance(1000000000);
  EXPECT_EQ(port.status() & 0x40, 0x40);       // still busy a second later
  powerdown();
  EXPECT_EQ(port.status() & 0x40, 0);          // unpowered: pulled up
}

TEST_F(faulttest, ReportListsBreachesWithTimes) {
  start();
  port.ctrl(0x01);
  port.send(0, 0x8000, 0x82);                  // 12 V, no Ucc
  // now() is in nanoseconds and the report in microseconds. The breach is stamped when the latch
  // rises, 2 us before send returns: if the clock then stood at 7000 ns, the line would say 5.0
  // us.
  const double at = static_cast<double>(sim::now()) / 1000.0 - 2.0;   // the latch rise
  port.send(0, 0, 0x80);
  finish();
  EXPECT_EQ(simtest::reportvalue(report, "errors"), "1");
  EXPECT_EQ(simtest::reportvalue(report, "warnings"), "0");
  EXPECT_EQ(simtest::reportvalue(report, "chip"), "AT89C2051");
  char line[80];
  std::snprintf(line, sizeof line, "error: %.1f us: Upp 12 V with Ucc off\n", at);
  EXPECT_NE(report.find(line), std::string::npos) << report << line;
}

TEST_F(faulttest, StateFileCreatedErasedAndWrittenAtOnce) {
  start();
  const std::string image = simtest::readfile(cfg.statefile);
  // Starting without a state file creates an erased one at once, 2048 bytes of 0xFF, with the chip
  // name and lock bits in a .meta file beside it.
  EXPECT_EQ(image, std::string(2048, '\xFF'));
  EXPECT_EQ(simtest::readfile(cfg.statefile + ".meta"), "chip=AT89C2051\nlock=\n");
  write({0x42});
  EXPECT_EQ(simtest::readfile(cfg.statefile)[0], '\x42');   // while running
  lockbit1();                                  // reaches .meta at once
  EXPECT_EQ(simtest::readfile(cfg.statefile + ".meta"), "chip=AT89C2051\nlock=1\n");
  finish();
  // The next run finds the byte and the lock.
  start();
  EXPECT_EQ(read(1)[0], 0x42);
  ASSERT_NE(sim::socketchip(), nullptr);
  EXPECT_TRUE(sim::socketat89()->locks()[0]);
}

// --sim-erased: the chip that a state file kept comes back erased, as
// from the UV lamp; a part harmed by its pins stays harmed.
TEST_F(faulttest, ErasedStartClearsTheKeptChip) {
  start();
  write({0x42, 0x00});
  lockbit1();
  finish();
  ASSERT_EQ(simtest::readfile(cfg.statefile + ".meta"), "chip=AT89C2051\nlock=1\n");
  cfg.erased = true;
  start();
  EXPECT_EQ(simtest::readfile(cfg.statefile), std::string(2048, '\xFF'));
  EXPECT_EQ(simtest::readfile(cfg.statefile + ".meta"), "chip=AT89C2051\nlock=\n");
  EXPECT_EQ(read(2), (std::vector<uint8_t>{0xFF, 0xFF}));
  finish();

  cfg.erased = false;
  cfg.statefile = dir.file("eprom.bin");
  {
    std::ofstream image(cfg.statefile, std::ios::binary);
    image << std::string(8192, '\0');
    std::ofstream meta(cfg.statefile + ".meta");
    meta << "chip=27C64\nlock=\ndamaged=1\n";
  }
  start("27C64");
  ASSERT_NE(sim::socketeprom(), nullptr);
  EXPECT_TRUE(sim::socketeprom()->damaged());
  finish();
  EXPECT_EQ(simtest::reportvalue(report, "damaged"), "yes");
  // Same files as the run before, now with the erase asked for: the zero bytes turn to 0xFF, but
  // damaged=1 must survive it.
  cfg.erased = true;
  start("27C64");
  EXPECT_EQ(simtest::readfile(cfg.statefile), std::string(8192, '\xFF'));
  EXPECT_TRUE(sim::socketeprom()->damaged());
}

// An EPROM row's part goes into the socket when the program names it, with
// a state file of the part's size.
TEST_F(faulttest, EpromRowsPutTheirPartInTheSocket) {
  const std::string home = dir.file("state");
  // Points the default state directory into the test's own folder, so the run leaves the user's
  // files alone and the created file can be found by part name.
  setenv("XDG_STATE_HOME", home.c_str(), 1);
  cfg.statefile = "";
  // The sizes follow from the part numbers, which count kilobits: 27C512 is 512 * 1024 / 8 = 65536
  // bytes.
  for (const auto& [name, size] :
       std::vector<std::pair<std::string, long>>{{"2716", 2048}, {"2732", 4096}, {"27C64", 8192},
                                                 {"27C128", 16384}, {"27C256", 32768},
                                                 {"27C512", 65536}}) {
    cfg.chip = "";
    std::string err;
    ASSERT_TRUE(sim::start(cfg, err)) << err;
    ASSERT_TRUE(sim::insertdefault(name, err)) << err;
    ASSERT_NE(sim::socketeprom(), nullptr) << name;
    EXPECT_EQ(sim::socketchip()->name(), name);
    EXPECT_EQ(sim::socketat89(), nullptr);
    struct stat st;
    ASSERT_EQ(stat((home + "/veltro/" + name + ".bin").c_str(), &st), 0) << name;
    EXPECT_EQ(st.st_size, size) << name;
    finish();
    EXPECT_EQ(simtest::reportvalue(report, "chip"), name);
  }
  unsetenv("XDG_STATE_HOME");
}

TEST_F(faulttest, WrongSizeRefusedUntouched) {
  {
    std::ofstream f(cfg.statefile, std::ios::binary);
    f << std::string(1000, 'x');
  }
  cfg.chip = "AT89C2051";
  std::string err;
  EXPECT_FALSE(sim::start(cfg, err));
  // The message must give both the size found and the size wanted.
  EXPECT_NE(err.find("1000"), std::string::npos) << err;
  EXPECT_NE(err.find("2048"), std::string::npos) << err;
  EXPECT_EQ(simtest::readfile(cfg.statefile), std::string(1000, 'x'));
  EXPECT_FALSE(sim::running());
  // The refused run leaves its report all the same: an empty socket, off.
  const std::string r = simtest::readfile(cfg.reportfile);
  EXPECT_EQ(simtest::reportvalue(r, "chip"), "none") << r;
  EXPECT_EQ(simtest::reportvalue(r, "errors"), "0") << r;
  EXPECT_EQ(simtest::reportvalue(r, "ucc"), "0") << r;
  EXPECT_EQ(simtest::reportvalue(r, "upp"), "off") << r;
}

TEST_F(faulttest, DefaultStateUnderXdgStateHome) {
  const std::string home = dir.file("state");
  setenv("XDG_STATE_HOME", home.c_str(), 1);
  cfg.statefile = "";
  cfg.chip = "";
  std::string err;
  ASSERT_TRUE(sim::start(cfg, err));
  EXPECT_EQ(sim::socketchip(), nullptr);
  ASSERT_TRUE(sim::insertdefault("AT89C4051", err)) << err;
  ASSERT_NE(sim::socketchip(), nullptr);
  EXPECT_EQ(sim::socketchip()->name(), "AT89C4051");
  struct stat st;
  ASSERT_EQ(stat((home + "/veltro/AT89C4051.bin").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 4096);
  // The socket is taken: a second row changes nothing.
  EXPECT_TRUE(sim::insertdefault("AT89C2051", err));
  EXPECT_EQ(sim::socketchip()->name(), "AT89C4051");
  unsetenv("XDG_STATE_HOME");
}

// The trace reads the lines without polling READY for the program.
TEST_F(faulttest, TraceLeavesTheReadyCountsAlone) {
  std::string counts[2];
  for (std::string& c : counts) {
    start();
    write({0x01, 0x02});
    finish();
    c = "busypolls=" + simtest::reportvalue(report, "busypolls") +
        " readyus=" + simtest::reportvalue(report, "readyus");
    // Set at the end of the first pass, so run one has no trace and run two has one.
    cfg.tracefile = dir.file("run.vcd");
  }
  // Guards the comparison below: two runs that counted nothing would also be equal.
  EXPECT_NE(counts[0], "busypolls=0 readyus=0");
  EXPECT_EQ(counts[1], counts[0]);
}

TEST_F(faulttest, TraceIsVcd) {
  cfg.tracefile = dir.file("run.vcd");
  start();
  write({0x01});
  finish();
  const std::string vcd = simtest::readfile(cfg.tracefile);
  // rfind with position 0 can match nowhere but at the start, so this is a prefix test.
  EXPECT_EQ(vcd.rfind("$timescale 1 ns $end\n", 0), 0u);
  for (const char* name : {" Ucc ", " Upp ", " M1 ", " M4 ", " LED ", " data_driver ", " XT ",
                           " PROG ", " data_bus ", " address ", " READY ", " RST ",
                           " data_reg ", " control_reg ", " status_reg "})
    EXPECT_NE(vcd.find(name), std::string::npos) << name;
  EXPECT_NE(vcd.find("$enddefinitions $end"), std::string::npos);
  EXPECT_NE(vcd.find("r12 "), std::string::npos);          // Upp reached 12 V
  // Time stamps only grow.
  uint64_t last = 0;
  size_t pos = 0;
  while ((pos = vcd.find("\n#", pos)) != std::string::npos) {
    // Skips the newline and the # sign; stoull then stops at the end of the digits.
    const uint64_t t = std::stoull(vcd.substr(pos + 2));
    EXPECT_GE(t, last);
    last = t;
    ++pos;
  }
  // powerup alone takes two steps of 50 ms, or 100000000 ns, so the last stamp must lie beyond
  // that if the trace covers the write.
  EXPECT_GT(last, 100000000u);
}

// A chip that the program's device row puts in later still has its pins
// declared in the header, and the changes before it keep their times.
TEST_F(faulttest, TraceDeclaresAChipInsertedLater) {
  cfg.tracefile = dir.file("run.vcd");
  cfg.chip = "";
  std::string err;
  ASSERT_TRUE(sim::start(cfg, err)) << err;
  // Time moves on before any chip is present, which gives the register write below a stamp of its
  // own, 5000 ns.
  sim::advance(5000);
  port.data(0xA0);
  ASSERT_TRUE(sim::insertdefault("AT89C2051", err)) << err;
  write({0x01});
  finish();
  const std::string vcd = simtest::readfile(cfg.tracefile);
  const std::string head = "$enddefinitions $end\n#0\n";
  const size_t defs = vcd.find(head);
  ASSERT_NE(defs, std::string::npos);
  EXPECT_NE(vcd.find("$scope module lpt1_socket $end"), std::string::npos);
  const size_t rst = vcd.find(" RST ");
  ASSERT_NE(rst, std::string::npos);
  // The pin's declaration must come before the end of the definitions, although the chip arrived
  // after time had begun to run.
  EXPECT_LT(rst, defs);
  // The first time after 0 is the early write's.
  EXPECT_EQ(vcd.find("\n#", defs + head.size()), vcd.find("\n#5000\n"));
}

}  // namespace
