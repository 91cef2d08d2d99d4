// The platform on the simulated PC: virtual time for the counting loop and
// the delays, the BIOS data, the speaker and the chip of the device row.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/bios.h"
#include "platform/ioport.h"
#include "platform/machine.h"
#include "platform/speaker.h"
#include "platform/timebase.h"
#include "sim/machine.h"
#include "sim/pit.h"
#include "tests/testkit.h"

namespace {

namespace fs = std::filesystem;

// SetUp only fills cfg; the simulator starts in bringup, so a test can still change the ports or
// the chip before calling it. Virtual time lets the tests demand exact nanoseconds.
class onsim : public ::testing::Test {
 protected:
  void SetUp() override {
    cfg.virtualtime = true;
    cfg.statefile = (dir / "chip.bin").string();
    cfg.reportfile = (dir / "report.txt").string();
  }
  // Detaches the platform before the simulator behind it stops. After report() this is the second
  // time for both calls.
  void TearDown() override {
    pc::detachsim();
    sim::stop();
  }
  // Start comes first, and if it fails the ASSERT returns before the platform is attached to it.
  void bringup() {
    std::string err;
    ASSERT_TRUE(sim::start(cfg, err)) << err;
    pc::attachsim();
  }
  // The simulator has to be stopped before its report is read, so this ends the run and belongs
  // last in a test.
  std::string report() {
    pc::detachsim();
    sim::stop();
    return testkit::readfile(cfg.reportfile);
  }
  testkit::tempfolder folder{"platsim"};
  // Must stay below folder, since members are initialized in the order they are declared.
  fs::path dir = folder.path;
  sim::config cfg;
};

// The loop makes limit + 1 passes, and none for a negative limit: 999 gives 1000 passes, 10000 ns.
// At 32767 a 16-bit counter cannot step past the limit, yet exactly 32768 passes must be charged.
TEST_F(onsim, CountLoopCostsTenNsAPass) {
  bringup();
  const std::vector<std::pair<int16_t, uint64_t>> cases = {
      {-32768, 0}, {-1, 0}, {0, 10}, {1, 20}, {999, 10000}, {32767, 327680},
  };
  for (const auto& [limit, ns] : cases) {
    const uint64_t t0 = pc::clockns();
    pc::countloop(limit);
    EXPECT_EQ(pc::clockns() - t0, ns) << limit;
  }
}

TEST_F(onsim, DelayTakesItsMilliseconds) {
  bringup();
  for (uint16_t ms : {0, 1, 50, 65535}) {
    const uint64_t t0 = sim::now();
    pc::delayms(ms);
    // The longest delay is 65,535,000,000 ns, too much for 32 bits, hence the ull.
    EXPECT_EQ(sim::now() - t0, ms * 1000000ull) << ms;
  }
}

TEST_F(onsim, ClockAndBiosAreTheSimulators) {
  // The gap between board and empty is deliberate: a missing port must read as 0 in its own BIOS
  // word, with the later ports not moved up.
  cfg.ports = {sim::portkind::board, sim::portkind::none, sim::portkind::empty, sim::portkind::none};
  bringup();
  EXPECT_TRUE(pc::onsimulator());
  // Two separate reads can be equal because virtual time does not move between them.
  EXPECT_EQ(pc::clockns(), sim::now());
  for (uint16_t offset = 0x08; offset <= 0x0E; offset += 2)
    EXPECT_EQ(pc::biosword(offset), sim::biosword(offset)) << offset;
  EXPECT_EQ(pc::biosword(0x08), 0x378);
  EXPECT_EQ(pc::biosword(0x0A), 0);
}

TEST_F(onsim, DisableHoldsTheSimulatorsTicks) {
  bringup();
  pc::disable();
  const uint16_t held = pc::biosword(0x6C);
  pc::delayms(1000);        // about 18 ticks of virtual time
  EXPECT_EQ(pc::biosword(0x6C), held);
  pc::enable();
  // Checks only that the count moves again, not how many of the held ticks are made up.
  EXPECT_NE(pc::biosword(0x6C), held);
}

TEST_F(onsim, PortsReachTheSimulatedMachine) {
  // The simulated timer answers at 40h: the latched count is the load of
  // 65536 less the counts from the load to the latch, each taken at the
  // start of its access (an access costs 1 us).
  bringup();
  // 34h sets counter 0 to take its low byte, then its high byte, in mode 2; the two zero writes
  // then load it.
  pc::outportb(0x43, 0x34);
  pc::outportb(0x40, 0);
  pc::outportb(0x40, 0);
  const uint64_t t0 = sim::now();
  pc::delayms(10);
  pc::outportb(0x43, 0x00);
  // Taken before the count is read: the reads cost time too, but the latched value no longer
  // changes.
  const uint64_t t1 = sim::now();
  const uint8_t lo = pc::inportb(0x40);
  // The low byte is read in a statement of its own because C++ does not fix the order in which the
  // two sides of | are evaluated.
  const uint16_t count = static_cast<uint16_t>(lo | pc::inportb(0x40) << 8);
  // Goes back 1000 ns to the start of the access just made. Each time is turned into whole counts
  // before the subtraction, as rounding the difference instead could be one count off.
  const auto counts = [](uint64_t t) { return (t - 1000) * sim::pit::hz / 1000000000ull; };
  // Negating in 16 bits gives 65536 - count: a latched 53603 means 11933 counts have passed.
  EXPECT_EQ(static_cast<uint16_t>(-count), counts(t1) - counts(t0));
  // 10 ms is about 11930 counts, so a timer that stands still cannot pass.
  EXPECT_GT(counts(t1) - counts(t0), 11900u);
}

TEST_F(onsim, SpeakerTonesGoToTheSimulatorsLog) {
  bringup();
  pc::sound(440);
  pc::nosound();
  pc::sound(880);
  pc::nosound();
  // The line break keeps tones=20 from matching.
  EXPECT_NE(report().find("tones=2\n"), std::string::npos);
}

TEST_F(onsim, DeviceChosenPutsThePartInTheSocket) {
  bringup();
  std::string msg;
  EXPECT_TRUE(pc::devicechosen("AT89C2051", msg)) << msg;
  EXPECT_NE(report().find("chip=AT89C2051\n"), std::string::npos);
}

// A chip named in the options wins over the one chosen later, and the choice still reports
// success.
TEST_F(onsim, DeviceChosenKeepsTheChipTheOptionsNamed) {
  cfg.chip = "AT89C4051";
  bringup();
  std::string msg;
  EXPECT_TRUE(pc::devicechosen("AT89C2051", msg)) << msg;
  EXPECT_NE(report().find("chip=AT89C4051\n"), std::string::npos);
}

TEST_F(onsim, DeviceChosenRefusesAnUnknownPart) {
  bringup();
  std::string msg;
  EXPECT_FALSE(pc::devicechosen("AT27C999", msg));
  EXPECT_NE(msg.find("AT27C999"), std::string::npos);
}

// A program installed setuid writes the simulator's files as the user who
// runs it, never with the raised rights.
TEST(SetuidRun, SimulatorFilesBelongToTheUser) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to stand in for a setuid program";
  const testkit::tempfolder folder{"platsuid"};
  const fs::path& dir = folder.path;
  // The folder was made by root; the user needs write access to create files in it.
  ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
  constexpr uid_t user = 65534;
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Real user changed, effective and saved left at root: the ids a setuid-root program starts
    // with.
    if (setresgid(user, 0, 0) != 0 || setresuid(user, 0, 0) != 0) _exit(10);
    std::string a[] = {"veltro", "--sim", "--sim-chip=AT89C2051", "--sim-time=virtual",
                       "--sim-state=" + (dir / "chip.bin").string(),
                       "--sim-report=" + (dir / "report.txt").string()};
    char* argv[] = {a[0].data(), a[1].data(), a[2].data(), a[3].data(), a[4].data(), a[5].data(),
                    nullptr};
    int argc = 6;
    std::string msg;
    if (pc::takeoptions(argc, argv, msg) != pc::optresult::ok) _exit(11);
    const bool started = pc::platformstart(msg);
    pc::platformend();
    // Leaves without the exit handlers and destructors inherited from the test program. The codes
    // 10, 11 and 12 tell which step failed; the raw status printed below shows 11 as 2816.
    _exit(started ? 0 : 12);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  for (const char* name : {"chip.bin", "chip.bin.meta", "report.txt"}) {
    // Zeroed so that a failed stat leaves owner 0, which is not the user either.
    struct stat st {};
    EXPECT_EQ(stat((dir / name).c_str(), &st), 0) << name;
    EXPECT_EQ(st.st_uid, user) << name;
  }
}

// The same unknown part that the simulator refuses is accepted here, with no message.
TEST(OffSimulator, DeviceChosenDoesNothing) {
  pc::detachsim();
  std::string msg;
  EXPECT_TRUE(pc::devicechosen("AT27C999", msg));
  EXPECT_TRUE(msg.empty());
  EXPECT_FALSE(pc::onsimulator());
}

}  // namespace
