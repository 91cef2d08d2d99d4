// The AT89C procedures on the simulated board and chip: write and read
// back, erase, lock bits, signatures, the AT89C55's upper addresses, and
// no rule breach that would fail a real chip at the default timing.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/console.h"
#include "platform/progexit.h"
#include "platform/timebase.h"
#include "captured.h"
#include "simboard.h"
#include "tests/keyinput.h"

namespace {

// Device types of the catalogue rows.
constexpr int16_t c1051 = 1, c2051 = 2, c51 = 3, c52 = 4, c51v5 = 5, c52v5 = 6, c55 = 13,
                  c55v5 = 14, c4051 = 15;

uint8_t pattern(unsigned a) { return uint8_t(a * 7 + (a >> 8) * 13 + 0x35); }

class devicetest : public ::testing::TestWithParam<int16_t> {
 protected:
  simboard sb;

  void SetUp() override {
    sb.start(GetParam());
    sb.attach();
    std::memset(img.imagebuffer, 0xFF, sizeof img.imagebuffer);
    std::memset(img.readbuffer, 0xFF, sizeof img.readbuffer);
    img.datalength = 0;
  }

  void expectclean() {
    sb.stop();
    EXPECT_EQ(sb.report("errors"), "0") << sb.reporttext();
    EXPECT_EQ(sb.report("ucc"), "0");
    EXPECT_EQ(sb.report("upp"), "off");
  }
};

TEST_P(devicetest, WriteThenReadBack) {
  const unsigned n = 300;
  for (unsigned a = 0; a < n; ++a) img.imagebuffer[a] = pattern(a);
  img.imagebuffer[5] = 0xFF;  // programmed like any other byte
  img.imagebuffer[6] = 0x00;
  img.datalength = n;
  chiperase();
  writepass();

  auto mem = sb.memory();
  ASSERT_EQ(mem.size(), dev.devicesize);
  for (unsigned a = 0; a < n; ++a) ASSERT_EQ(mem[a], img.imagebuffer[a]) << "address " << a;
  for (unsigned a = n; a < mem.size(); ++a) ASSERT_EQ(mem[a], 0xFF) << "address " << a;

  readpass();
  for (unsigned a = 0; a < n; ++a) ASSERT_EQ(img.readbuffer[a], img.imagebuffer[a]) << a;
  EXPECT_EQ(img.readbuffer[n], 0xFF);  // beyond the data length: not read

  // The whole device with /F.
  std::memset(img.readbuffer, 0x00, sizeof img.readbuffer);
  rs.forceall = 1;
  readpass();
  for (unsigned a = 0; a < dev.devicesize; ++a) ASSERT_EQ(img.readbuffer[a], mem[a]) << a;
  expectclean();
}

TEST_P(devicetest, EraseClearsEveryByte) {
  for (unsigned a = 0; a < 64; ++a) img.imagebuffer[a] = uint8_t(a);
  img.datalength = 64;
  writepass();
  ASSERT_EQ(sb.memory()[1], 1);
  chiperase();
  auto mem = sb.memory();
  for (unsigned a = 0; a < mem.size(); ++a) ASSERT_EQ(mem[a], 0xFF) << "address " << a;
  rs.doread = 1;
  readpass();
  for (unsigned a = 0; a < dev.devicesize; ++a) ASSERT_EQ(img.readbuffer[a], 0xFF) << a;
  expectclean();
}

TEST_P(devicetest, SignatureIsTheCataloguesOne) {
  readsignature();
  EXPECT_EQ(chip.devicesig, expectedsig());
  expectclean();
}

TEST_P(devicetest, LockBitOneStopsProgramming) {
  writelock(1);
  EXPECT_EQ(sb.locks(), "1");
  img.imagebuffer[0] = 0x12;
  img.datalength = 1;
  writepass();
  EXPECT_EQ(sb.memory()[0], 0xFF);
  chiperase();  // clears the lock bits too
  EXPECT_EQ(sb.locks(), "");
  writepass();
  EXPECT_EQ(sb.memory()[0], 0x12);
  expectclean();
}

TEST_P(devicetest, LockBitsTwoAndThree) {
  writelock(1);
  writelock(2);
  EXPECT_EQ(sb.locks(), "1,2");
  writelock(3);
  if (is20pin()) {
    EXPECT_EQ(sb.locks(), "1,2");  // the 20-pin parts have no third bit
  } else {
    EXPECT_EQ(sb.locks(), "1,2,3");
  }
  expectclean();
}

INSTANTIATE_TEST_SUITE_P(parts, devicetest,
                         ::testing::Values(c1051, c2051, c4051, c51, c52, c51v5, c52v5, c55,
                                           c55v5));

TEST(devices, C55AddressesAboveTwoKilobytesLandRight) {
  for (int16_t type : {c55, c55v5}) {
    SCOPED_TRACE(testing::Message() << "type " << type);
    simboard sb;
    sb.start(type);
    sb.attach();
    ASSERT_EQ(dev.devicesize, 20480);
    std::memset(img.imagebuffer, 0xFF, sizeof img.imagebuffer);
    const uint16_t marks[] = {0x0000, 0x1FFF, 0x2000, 0x2001, 0x3FFF, 0x4000, 0x4FFF};
    for (unsigned i = 0; i < std::size(marks); ++i) img.imagebuffer[marks[i]] = uint8_t(0x10 + i);
    rs.forceall = 1;
    writepass();
    auto mem = sb.memory();
    for (unsigned a = 0; a < mem.size(); ++a) {
      uint8_t want = 0xFF;
      for (unsigned i = 0; i < std::size(marks); ++i)
        if (marks[i] == a) want = uint8_t(0x10 + i);
      ASSERT_EQ(mem[a], want) << "address " << std::hex << a;
    }
    std::memset(img.readbuffer, 0x00, sizeof img.readbuffer);
    readpass();
    for (unsigned a = 0; a < mem.size(); ++a) ASSERT_EQ(img.readbuffer[a], mem[a]) << a;
    sb.stop();
    EXPECT_EQ(sb.report("errors"), "0") << sb.reporttext();
  }
}

TEST(devices, WritesNothingForAnEmptyImage) {
  simboard sb;
  sb.start(c2051);
  sb.attach();
  img.datalength = 0;
  img.imagebuffer[0] = 0x00;
  writepass();
  readpass();
  EXPECT_EQ(sb.memory()[0], 0xFF);
  sb.stop();
  EXPECT_EQ(sb.report("errors"), "0");
  EXPECT_EQ(sb.report("ucc"), "0");
}

TEST(devices, TheTwentyPinCounterWalksFromZero) {
  // Bytes programmed in one pass are read back in order by the next,
  // which starts its own count at 0 after its power-up.
  simboard sb;
  sb.start(c2051);
  sb.attach();
  for (unsigned a = 0; a < 2048; ++a) img.imagebuffer[a] = uint8_t(a ^ (a >> 8));
  rs.forceall = 1;
  writepass();
  readsignature();
  EXPECT_EQ(chip.devicesig, 0x1E21FFu);
  readpass();
  for (unsigned a = 0; a < 2048; ++a) ASSERT_EQ(img.readbuffer[a], img.imagebuffer[a]) << a;
  sb.stop();
  EXPECT_EQ(sb.report("errors"), "0") << sb.reporttext();
}

TEST(devices, ReadyWaitEndsOnlyWithEsc) {
  // A chip that never gets ready holds the write until ESC; other keys are
  // dropped. ESC powers the socket down and ends the run with code 2.
  for (int16_t type : {c2051, c52}) {
    SCOPED_TRACE(testing::Message() << "type " << type);
    simboard sb;
    sim::faults f;
    f.neverready = true;
    sb.start(type, f);
    sb.attach();
    img.imagebuffer[0] = 0x42;
    img.datalength = 4;
    int code = -1;
    {
      keyinput keys("ab\x1b ");
      std::string out = captured([] { writepass(); }, code);
      EXPECT_NE(out.find("\a\n\rTERMINATED\n\r"), std::string::npos) << out;
      EXPECT_EQ(out.find("Address: 0001h"), std::string::npos);  // the first byte never ended
    }
    EXPECT_EQ(code, 2);
    sb.stop();
    EXPECT_EQ(sb.report("ucc"), "0");
    EXPECT_EQ(sb.report("upp"), "off");
  }
}

TEST(devices, ReadyWaitAtTheEndOfInputEndsAsEscAfterASecond) {
  // Standard input has ended: no ESC can come. A chip that never gets
  // ready is given up after one second of the machine's time, as ESC
  // would; a whole write of chips that get ready by themselves, which
  // lasts longer than that, is left alone.
  struct row {
    int16_t type;
    bool neverready;
    unsigned bytes;
  };
  for (const row& r : {row{c2051, true, 4}, row{c52, true, 4}, row{c2051, false, 2048}}) {
    SCOPED_TRACE(testing::Message() << "type " << r.type << " neverready " << r.neverready);
    simboard sb;
    sim::faults f;
    f.neverready = r.neverready;
    sb.start(r.type, f);
    sb.attach();
    for (unsigned a = 0; a < r.bytes; ++a) img.imagebuffer[a] = pattern(a);
    img.datalength = r.bytes;
    int code = 0;
    const uint64_t t0 = sim::now();
    {
      keyinput keys("");
      std::string out = captured([] { writepass(); }, code);
      EXPECT_EQ(out.find("TERMINATED") != std::string::npos, r.neverready) << out;
    }
    const uint64_t spent = sim::now() - t0;
    sb.stop();
    EXPECT_EQ(sb.report("ucc"), "0");
    EXPECT_EQ(sb.report("upp"), "off");
    EXPECT_GT(spent, 1000000000u);
    if (r.neverready) {
      EXPECT_EQ(code, 2);
      EXPECT_LT(spent, 1500000000u);  // given up after the second, not later
    } else {
      EXPECT_EQ(code, -1);  // returned, no program end
      for (unsigned a = 0; a < r.bytes; ++a) ASSERT_EQ(sb.memory()[a], pattern(a)) << a;
    }
  }
}

TEST(devices, EraseTakesItsSettlingTimes) {
  // Power-up 50 + 50 ms, Ucc again and Upp 50 + 50 ms, the 30 ms strobe,
  // power-down 50 + 50 + 50 ms; the register traffic adds a few ms.
  for (int16_t type : {c2051, c51}) {
    SCOPED_TRACE(testing::Message() << "type " << type);
    simboard sb;
    sb.start(type);
    sb.attach();
    uint64_t t0 = pc::clockns();
    chiperase();
    uint64_t ms = (pc::clockns() - t0) / 1000000;
    EXPECT_GE(ms, 380u);
    EXPECT_LT(ms, 390u);
  }
}

TEST(devices, OtherSignatureIsReadAsItIs) {
  simboard sb;
  sim::faults f;
  f.othersig = true;
  f.sig = {0x1E, 0x51, 0xFF};
  sb.start(c2051, f);
  sb.attach();
  readsignature();
  EXPECT_EQ(chip.devicesig, 0x1E51FFu);
}

}  // namespace
