// The port protocol against the recording I/O space: the exact register
// traffic of a chain send, the skips, the AT89C55 address exchange, the
// read-back bit order and the line sequences of power-up, power-down and
// the first port state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/settings.h"
#include "board/detect.h"
#include "board/port.h"
#include "board/timing.h"
#include "catalog/catalog.h"
#include "chaindecode.h"
#include "platform/iorecord.h"
#include "tests/resetstate.h"

namespace {

constexpr uint16_t dataport = 0x378, statusport = 0x379, ctrlport = 0x37A;

// Status bytes the reader hands out in turn; 0xFF once the script is used up.
std::vector<uint8_t> statusscript;
size_t statusnext = 0;

uint8_t reader(uint16_t port) {
  if (port == statusport && statusnext < statusscript.size()) return statusscript[statusnext++];
  return 0xFF;
}

std::vector<pc::ioaccess> writesonly() {
  std::vector<pc::ioaccess> w;
  for (const auto& a : pc::iorecorded())
    if (a.write) w.push_back(a);
  return w;
}

class chaintest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetstate();       // commconst -1: no pause after each write
    statusscript.clear();
    statusnext = 0;
    setports(dataport);
    chain.datashadow = 0xA0;
    chain.ctrlshadow = 0x03;
    pc::iorecordstart(reader);
  }
  void TearDown() override { pc::iorecordstop(); }

  // The state after portinit, without recording it.
  void initialised() {
    rs.portbase = dataport;
    portinit();
    pc::iorecorded().clear();
  }
};

pc::ioaccess d(uint8_t v) { return {dataport, v, true}; }
pc::ioaccess c(uint8_t v) { return {ctrlport, v, true}; }

TEST_F(chaintest, SendWritesEachBitMostSignificantFirstThenLatches) {
  chain.chaindata = 0x81;
  chain.chainaddr = 0x0100;
  chain.ctrlbyte = 0x01;
  chainsend();

  const uint8_t clocked = 0xA0;  // PROG and XT inactive, driver off
  std::vector<pc::ioaccess> expected = {
      // bit 7: data bit 7 = 1, ctrlbyte bit 7 = 0 (register bit 1 set)
      d(0xA2), c(0x03), d(0xA3), d(0xA2), c(0x07), c(0x03)};
  for (int bit = 6; bit >= 1; --bit) {
    for (auto a : {d(clocked), c(0x03), d(clocked | 1), d(clocked), c(0x07), c(0x03)})
      expected.push_back(a);
  }
  // bit 0: data bit 0 = 1, address bit 8 = 1, ctrlbyte bit 0 = 1
  for (auto a : {d(0xAA), c(0x01), d(0xAB), d(0xAA), c(0x05), c(0x01)}) expected.push_back(a);
  for (auto a : {c(0x03), d(0xE0), d(0xA0)}) expected.push_back(a);

  ASSERT_EQ(expected.size(), 51u);
  EXPECT_EQ(pc::iorecorded(), expected);
  EXPECT_EQ(chain.datashadow, 0xA0);
  EXPECT_EQ(chain.ctrlshadow, 0x03);
}

TEST_F(chaintest, SendKeepsDirectLinesAndControlBitsZeroAndThree) {
  chain.datashadow = 0x10 | 0x80;  // driver on, PROG inactive, XT active
  chain.ctrlshadow = 0x0B;
  chain.chaindata = 0xFF;
  chain.chainaddr = 0xFFFF;
  chain.ctrlbyte = 0x00;
  chainsend();
  for (const auto& a : pc::iorecorded()) {
    if (a.port == dataport) {
      EXPECT_EQ(a.value & 0xB0, 0x90) << int(a.value);
    } else {
      EXPECT_EQ(a.value & 0x09, 0x09) << int(a.value);
    }
  }
}

TEST_F(chaintest, DecodedChainCarriesTheValues) {
  struct row {
    uint8_t data;
    uint16_t addr;
    uint8_t ctrl;
  };
  const row rows[] = {{0x00, 0x0000, 0x80}, {0xA5, 0x1234, 0x5A}, {0xFF, 0xFFFF, 0xFF},
                      {0x01, 0x8001, 0x01}, {0x80, 0x7FFE, 0x7F}};
  chaindecoder dec;
  for (const auto& r : rows) {
    pc::iorecorded().clear();
    chain.chaindata = r.data;
    chain.chainaddr = r.addr;
    chain.ctrlbyte = r.ctrl;
    chainsend();
    int before = dec.latches;
    dec.feed(pc::iorecorded());
    EXPECT_EQ(dec.latches, before + 1);
    EXPECT_EQ(dec.ldata, r.data);
    EXPECT_EQ(dec.laddr(), r.addr);
    EXPECT_EQ(dec.lctrl, r.ctrl);
  }
}

TEST_F(chaintest, UnchangedSendTouchesNoPort) {
  chain.chaindata = 0x5A;
  chain.chainaddr = 0x0123;
  chainsend();
  ASSERT_EQ(pc::iorecorded().size(), 51u);
  pc::iorecorded().clear();
  chainsend();
  EXPECT_TRUE(pc::iorecorded().empty());

  // The read-back clocks the chain without a latch: the outputs still hold
  // the last send, so it needs none.
  datain();
  size_t afterread = pc::iorecorded().size();
  chainsend();
  EXPECT_EQ(pc::iorecorded().size(), afterread);

  // One changed value sends everything again.
  chain.ctrlbyte ^= 0x08;
  chainsend();
  EXPECT_EQ(pc::iorecorded().size(), afterread + 51);
}

TEST_F(chaintest, AddressBitsThirteenAndFourteenExchangedForTheC55) {
  struct row {
    int16_t type;
    uint16_t addr;
    uint16_t wire;
  };
  const row rows[] = {
      {13, 0x2000, 0x4000}, {13, 0x4000, 0x2000}, {13, 0x6000, 0x6000}, {13, 0x1FFF, 0x1FFF},
      {14, 0x2000, 0x4000}, {14, 0x4000, 0x2000}, {14, 0x6000, 0x6000}, {14, 0x1FFF, 0x1FFF},
      {14, 0xA345, 0xC345}, {13, 0xDFFF, 0xBFFF}, {3, 0x2000, 0x2000},  {4, 0x4000, 0x4000},
      {5, 0x2000, 0x2000},  {6, 0x4000, 0x4000},  {2, 0x6000, 0x6000},  {1, 0x2000, 0x2000},
      {15, 0x4000, 0x4000},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << "type " << r.type << " address " << std::hex << r.addr);
    chain = {};
    chain.datashadow = 0xA0;
    chain.ctrlshadow = 0x03;
    setports(dataport);
    selectrow(*rowoftype(devtype(r.type)));
    pc::iorecorded().clear();
    chain.chainaddr = r.addr;
    chainsend();
    chaindecoder dec;
    dec.feed(pc::iorecorded());
    EXPECT_EQ(dec.laddr(), r.wire);
    EXPECT_EQ(chain.sentaddr, r.addr);  // the copy is of the plain address
  }
}

TEST_F(chaintest, ReadBackSamplesBeforeEachClockMostSignificantFirst) {
  // A 0 in status bit 5 is a data bit of 1; the other bits are noise.
  const uint8_t value = 0xA6;
  for (uint8_t m = 0x80; m != 0; m >>= 1)
    statusscript.push_back((value & m) ? 0x5F : 0xBF);
  uint8_t got = datain();
  EXPECT_EQ(got, value);

  const auto& log = pc::iorecorded();
  ASSERT_EQ(log.size(), 1u + 8 * 5 + 1);
  EXPECT_EQ(log.front(), c(0x0B));  // select on before the first sample
  EXPECT_EQ(log.back(), c(0x03));   // and off after the last
  for (int k = 0; k < 8; ++k) {
    size_t at = 1 + size_t(k) * 5;
    EXPECT_FALSE(log[at].write);
    EXPECT_EQ(log[at].port, statusport);
    EXPECT_EQ(log[at + 1], d(0xA1));
    EXPECT_EQ(log[at + 2], d(0xA0));
    EXPECT_EQ(log[at + 3], c(0x0F));
    EXPECT_EQ(log[at + 4], c(0x0B));
  }
}

TEST_F(chaintest, ReadBackOfStuckLines) {
  statusscript.assign(8, 0xFF);
  EXPECT_EQ(datain(), 0x00);
  statusscript.assign(8, 0x00);
  statusnext = 0;
  EXPECT_EQ(datain(), 0xFF);
}

TEST_F(chaintest, ReadyIsStatusBitSixLow) {
  statusscript = {0xBF, 0x40, 0x00, 0xFF};
  EXPECT_EQ(readyin(), 1);
  EXPECT_EQ(readyin(), 0);
  EXPECT_EQ(readyin(), 1);
  EXPECT_EQ(readyin(), 0);
  EXPECT_EQ(writesonly().size(), 0u);
}

TEST_F(chaintest, ControlBitOneDuringTheSendOfTheStartValue) {
  chain.ctrlbyte = 0x80;
  chain.chaindata = 0x01;  // any change makes the send go out
  chainsend();
  // The first control write of each of the eight steps carries the bit.
  const auto& log = pc::iorecorded();
  for (int k = 0; k < 8; ++k) {
    const auto& a = log[size_t(k) * 6 + 1];
    ASSERT_EQ(a.port, ctrlport);
    EXPECT_EQ((a.value >> 1) & 1, k == 0 ? 0 : 1) << "step " << k;
  }
  chaindecoder dec;
  dec.feed(log);
  EXPECT_EQ(dec.lctrl, 0x80);
}

TEST_F(chaintest, PortInitLoadsTheChainBeforeEnablingTheOutputs) {
  rs.portbase = dataport;
  portinit();
  auto log = pc::iorecorded();
  ASSERT_EQ(log.size(), 2u + 51 + 1);
  EXPECT_EQ(log[0], d(0xA0));
  EXPECT_EQ(log[1], c(0x02));
  EXPECT_EQ(log.back(), c(0x03));
  for (size_t i = 1; i + 1 < log.size(); ++i) {
    if (log[i].port == ctrlport) {
      EXPECT_EQ(log[i].value & 0x01, 0) << "write " << i;
    }
  }
  chaindecoder dec;
  dec.feed(log);
  EXPECT_EQ(dec.latches, 1);
  EXPECT_EQ(dec.ldata, 0x00);
  EXPECT_EQ(dec.laddr(), 0x0000);
  EXPECT_EQ(dec.lctrl, 0x80);
  EXPECT_EQ(chain.datashadow, 0xA0);
  EXPECT_EQ(chain.ctrlshadow, 0x03);
}

TEST_F(chaintest, PowerOnSequence) {
  struct row {
    int16_t xtpowerup;
    std::vector<std::string> states;
  };
  const row rows[] = {
      {1,
       {"c=80 a=0000 d=00 xt=1 prog=0 drv=0", "c=81 a=0000 d=00 xt=1 prog=0 drv=0",
        "c=81 a=0000 d=00 xt=1 prog=1 drv=0", "c=85 a=0000 d=00 xt=1 prog=1 drv=0",
        "c=85 a=0000 d=00 xt=0 prog=1 drv=0"}},
      {0,
       {"c=81 a=0000 d=00 xt=0 prog=0 drv=0", "c=81 a=0000 d=00 xt=0 prog=1 drv=0",
        "c=85 a=0000 d=00 xt=0 prog=1 drv=0"}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << "xtpowerup " << r.xtpowerup);
    chain = {};
    initialised();
    rs.xtpowerup = r.xtpowerup;
    chaindecoder dec;
    dec.lctrl = 0x80;
    poweron();
    EXPECT_EQ(dec.feed(pc::iorecorded()), r.states);
  }
}

TEST_F(chaintest, PowerOffBringsTwelveVoltsDownToFiveFirst) {
  initialised();
  // A 40-pin write in progress: 12 V, mode 14, driver on, XT and PROG active.
  chain.chaindata = 0x55;
  chain.chainaddr = 0x8123;
  chain.ctrlbyte = 0x80 | 0x01 | 0x02 | 14 << 3;
  chainsend();
  xtset();
  progset();
  dataoutset();
  chaindecoder dec;
  dec.feed(pc::iorecorded());
  pc::iorecorded().clear();

  poweroff();
  const std::vector<std::string> expected = {
      "c=F5 a=0000 d=00 xt=1 prog=1 drv=1",  // 5 V, address and data cleared
      "c=85 a=0000 d=00 xt=1 prog=1 drv=1",  // mode 0
      "c=85 a=0000 d=00 xt=1 prog=0 drv=1",  // PROG inactive
      "c=85 a=0000 d=00 xt=0 prog=0 drv=1",  // XT inactive
      "c=81 a=0000 d=00 xt=0 prog=0 drv=1",  // Upp off
      "c=81 a=0000 d=00 xt=0 prog=0 drv=0",  // driver off
      "c=80 a=0000 d=00 xt=0 prog=0 drv=0",  // Ucc off, LED as it was
  };
  EXPECT_EQ(dec.feed(pc::iorecorded()), expected);
  EXPECT_EQ(chain.chaindata, 0);
  EXPECT_EQ(chain.chainaddr, 0);
}

// ESC or Ctrl-Break between two procedures finds the socket off: Upp must
// not come up to 5 V there, with no supply on the chip.
TEST_F(chaintest, PowerOffOfAnUnpoweredSocketLeavesUppOff) {
  initialised();
  chain.ctrlbyte = 0x80 | 12 << 3;
  chainsend();
  chaindecoder dec;
  dec.feed(pc::iorecorded());
  pc::iorecorded().clear();

  poweroff();
  for (const std::string& state : dec.feed(pc::iorecorded()))
    EXPECT_EQ(state.substr(0, 4), "c=80") << state;
  EXPECT_EQ(chain.ctrlbyte, 0x80);
}

TEST_F(chaintest, SetModeDrivesOneModeLineEach) {
  struct row {
    int n;
    uint8_t lines;
  };
  const row rows[] = {{1, 0x08}, {2, 0x10}, {4, 0x20}, {8, 0x40}, {15, 0x78}, {5, 0x28}};
  for (const auto& r : rows) {
    chain.ctrlbyte = 0x87;
    setmode(r.n);
    EXPECT_EQ(chain.ctrlbyte, 0x87 | r.lines) << "mode " << r.n;
  }
  chain.ctrlbyte = 0xFF;
  pc::iorecorded().clear();
  setmode(0);
  chaindecoder dec;
  dec.feed(pc::iorecorded());
  EXPECT_EQ(dec.lctrl, 0x87);
}

TEST_F(chaintest, TwelveVoltLevelSelectedByAddressBitFifteen) {
  struct row {
    int16_t upp125;
    uint16_t before, after;
  };
  const row rows[] = {{0, 0x1234, 0x9234}, {0, 0x9234, 0x9234}, {1, 0x9234, 0x1234},
                      {1, 0x0042, 0x0042}};
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << "upp125 " << r.upp125 << " from " << std::hex << r.before);
    dev.upp125 = r.upp125;
    chain = {};
    setports(dataport);
    chain.chainaddr = r.before;
    chain.ctrlbyte = 0x84;  // 5 V on
    pc::iorecorded().clear();
    upp12set();
    chaindecoder dec;
    dec.feed(pc::iorecorded());
    EXPECT_EQ(dec.laddr(), r.after);
    EXPECT_EQ(dec.lctrl, 0x82);  // 12 V on, 5 V off
  }
}

TEST_F(chaintest, FiveVoltPartsStayAtFiveVolts) {
  dev.upp5v = 1;
  chain.ctrlbyte = 0x81;
  chain.chainaddr = 0x0010;
  uppset();
  EXPECT_EQ(chain.ctrlbyte, 0x85);
  EXPECT_EQ(chain.chainaddr, 0x0010);
  dev.upp5v = 0;
  uppset();
  EXPECT_EQ(chain.ctrlbyte, 0x83);
  EXPECT_EQ(chain.chainaddr, 0x8010);
}

}  // namespace
