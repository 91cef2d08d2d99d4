// The recording I/O space and the real PC's dispatch of the addresses it
// does not own.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/ioport.h"
#include "platform/iorecord.h"
#include "platform/machine.h"
#include "sim/machine.h"

namespace {

// The answer depends on the port, so a read answered for the wrong one shows: 0x379 gives 0x23 and
// 0x40 gives 0x1A, neither of them the FFh of a port without owner.
uint8_t byport(uint16_t port) { return static_cast<uint8_t>(port ^ 0x5A); }

class recorder : public ::testing::Test {
 protected:
  // Runs also when an ASSERT has left a test early, so no recorder or simulator carries over into
  // the next one.
  void TearDown() override {
    pc::iorecordstop();
    pc::detachsim();
    sim::stop();
  }
};

TEST_F(recorder, LogsWritesAndReadsInOrderAndAnswersReads) {
  pc::iorecordstart(byport);
  pc::outportb(0x378, 0xA0);
  EXPECT_EQ(pc::inportb(0x379), byport(0x379));
  pc::outportb(0x37A, 0x02);
  // The same write again: equal accesses in a row must stay two entries.
  pc::outportb(0x37A, 0x02);
  EXPECT_EQ(pc::inportb(0x40), byport(0x40));
  const std::vector<pc::ioaccess> expected = {
      {0x378, 0xA0, true}, {0x379, byport(0x379), false}, {0x37A, 0x02, true},
      {0x37A, 0x02, true}, {0x40, byport(0x40), false},
  };
  EXPECT_EQ(pc::iorecorded(), expected);
}

TEST_F(recorder, WithoutReaderReadsGiveFFAndARestartClearsTheLog) {
  pc::iorecordstart(byport);
  pc::outportb(0x278, 1);
  pc::iorecordstart(nullptr);
  EXPECT_EQ(pc::inportb(0x279), 0xFF);
  // The write to 0x278 belonged to the first recording and must be gone.
  const std::vector<pc::ioaccess> expected = {{0x279, 0xFF, false}};
  EXPECT_EQ(pc::iorecorded(), expected);
}

TEST_F(recorder, StopHandsThePortsBackToTheMachine) {
  // On the real PC without LPT ports the registers read FFh, whatever the
  // recorder answered before.
  pc::iorecordstart(byport);
  pc::iorecordstop();
  EXPECT_EQ(pc::inportb(0x379), 0xFF);
  pc::outportb(0x378, 0x55);
  EXPECT_EQ(pc::inportb(0x378), 0xFF);
  // Nothing was accessed while the recorder ran, and the three accesses after the stop must not be
  // logged.
  EXPECT_TRUE(pc::iorecorded().empty());
}

TEST_F(recorder, RecordsInFrontOfTheSimulatorAndReturnsToIt) {
  // A simulated access costs 1 us of virtual time; a recorded one none.
  sim::config cfg;
  cfg.virtualtime = true;
  std::string err;
  ASSERT_TRUE(sim::start(cfg, err)) << err;
  pc::attachsim();
  pc::iorecordstart(byport);
  const uint64_t t0 = sim::now();
  EXPECT_EQ(pc::inportb(0x379), byport(0x379));
  EXPECT_EQ(sim::now(), t0);
  pc::iorecordstop();
  EXPECT_TRUE(pc::onsimulator());
  pc::inportb(0x379);
  // sim::now() counts nanoseconds, so the 1 us of one port read is 1000.
  EXPECT_EQ(sim::now(), t0 + 1000);
  // The log outlives the stop and holds just the read made before it.
  EXPECT_EQ(pc::iorecorded().size(), 1u);
}

TEST_F(recorder, AttachingWhileRecordingKeepsRecording) {
  sim::config cfg;
  cfg.virtualtime = true;
  std::string err;
  ASSERT_TRUE(sim::start(cfg, err)) << err;
  pc::iorecordstart(byport);
  pc::attachsim();
  pc::outportb(0x378, 7);
  // Detaching must not end the recording either: the write of 8 still lands in the log.
  pc::detachsim();
  pc::outportb(0x378, 8);
  const std::vector<pc::ioaccess> expected = {{0x378, 7, true}, {0x378, 8, true}};
  EXPECT_EQ(pc::iorecorded(), expected);
}

TEST(RealPcPorts, AddressesWithoutOwnerReadFF) {
  pc::detachsim();
  for (uint16_t port : {0x41, 0x42, 0x60, 0x378, 0x379, 0x37A, 0x3BC})
    EXPECT_EQ(pc::inportb(port), 0xFF) << std::hex << port;
}

}  // namespace
