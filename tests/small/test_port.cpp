// The small board's primitives against the recording I/O space: the exact
// register writes of the data and control latch loads, the reversed data
// byte, the two-nibble read-back, the mode bits and the XT pulse, and the
// presence test's end on a port that gives nothing back.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "smalltest.h"

namespace {

using pc::ioaccess;
constexpr uint16_t dport = 0x378, sport = 0x379, cport = 0x37A;

std::vector<uint8_t> statusscript;
size_t statusnext = 0;

uint8_t reader(uint16_t port) {
  if (port == sport && statusnext < statusscript.size()) return statusscript[statusnext++];
  return 0xFF;
}

ioaccess w(uint16_t port, uint8_t v) { return {port, v, true}; }
ioaccess r(uint16_t port, uint8_t v) { return {port, v, false}; }

class smallport : public ::testing::Test {
 protected:
  void SetUp() override {
    smalltest::resetstate();
    statusscript.clear();
    statusnext = 0;
    kandip::setports(dport);
    rec_.emplace(reader);
  }
  void TearDown() override { rec_.reset(); }
  std::optional<smalltest::recording> rec_;
  const std::vector<ioaccess>& rec() { return pc::iorecorded(); }
};

TEST_F(smallport, startvalues) {
  EXPECT_EQ(kandip::brd.latchbyte, 0x12);
  EXPECT_EQ(kandip::brd.ctrlshadow, 0x0A);
}

TEST_F(smallport, dataoutreversesthebitorder) {
  kandip::dataout(0x01);
  kandip::dataout(0x55);
  EXPECT_EQ(rec(), (std::vector<ioaccess>{w(dport, 0x80), w(cport, 0x08), w(cport, 0x0A),
                                          w(dport, 0xAA), w(cport, 0x08), w(cport, 0x0A)}));
  EXPECT_EQ(kandip::brd.latchbyte, 0x12);
}

TEST_F(smallport, datainjoinsthetwonibbles) {
  statusscript = {0x30, 0xC0};
  EXPECT_EQ(kandip::datain(), 0xC3);
  EXPECT_EQ(rec(), (std::vector<ioaccess>{w(dport, 0x12), w(cport, 0x02), w(cport, 0x0A),
                                          r(sport, 0x30), w(dport, 0x13), w(cport, 0x02),
                                          w(cport, 0x0A), r(sport, 0xC0)}));
  EXPECT_EQ(kandip::brd.latchbyte, 0x13);   // the select stays on the high nibble
}

TEST_F(smallport, setmodefivetouchesonlythemodebits) {
  kandip::setmode(5);
  EXPECT_EQ(kandip::brd.latchbyte, 0xB2);
  EXPECT_EQ(rec(), (std::vector<ioaccess>{w(dport, 0xB2), w(cport, 0x02), w(cport, 0x0A)}));
}

TEST_F(smallport, xtpulsefromthestartstate) {
  kandip::xtset();
  kandip::xtres();
  EXPECT_EQ(rec(), (std::vector<ioaccess>{w(dport, 0x12), w(cport, 0x06), w(cport, 0x0E),
                                          w(dport, 0x12), w(cport, 0x02), w(cport, 0x0A)}));
}

TEST_F(smallport, readyisstatusbitthreelow) {
  statusscript = {0xF7, 0x08};
  EXPECT_EQ(kandip::readyin(), 1);
  EXPECT_EQ(kandip::readyin(), 0);
}

// Nothing comes back: the test fails and still switches the socket off.
TEST_F(smallport, looptestonadeadportendswithpoweroff) {
  EXPECT_EQ(kandip::looptest(), 0);
  smalltest::linedecoder dec;
  const auto lines = dec.feed(rec());
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "ucc=0 upp=0 m=0 drv=0 d=00 prog=0 xt=0");
  EXPECT_EQ(kandip::brd.latchbyte & 0x1C, 0x10);
  EXPECT_EQ(kandip::brd.ctrlshadow, 0x0A);
}

}  // namespace

namespace {

struct waitrow {
  const char* name;
  void (*op)();
  uint64_t us;
};

// The wait after each line operation, on the virtual clock (the recording
// I/O space costs no time): 50 ms for a supply switch, the short waits
// of 100 us per unit around the strobe, none for the rest.
TEST_F(smallport, waitsofthelineoperations) {
  const waitrow rows[] = {
      {"ledon", kandip::ledon, 0},          {"ledoff", kandip::ledoff, 0},
      {"uccset", kandip::uccset, 50000},    {"uccres", kandip::uccres, 50000},
      {"uppset", kandip::uppset, 100000},   {"uppres", kandip::uppres, 50000},
      {"uppon", kandip::uppon, 100},        {"uppoff", kandip::uppoff, 500},
      {"xtset", kandip::xtset, 0},          {"xtres", kandip::xtres, 0},
      {"progset", kandip::progset, 0},      {"progres", kandip::progres, 0},
      {"dataoutset", kandip::dataoutset, 0}, {"dataoutres", kandip::dataoutres, 0},
      {"setmode", [] { kandip::setmode(6); }, 0},
      {"poweron", kandip::poweron, 150000}, {"poweroff", kandip::poweroff, 200000},
  };
  for (const waitrow& r : rows) {
    SCOPED_TRACE(r.name);
    const uint64_t t0 = sim::now();
    r.op();
    EXPECT_EQ(sim::now() - t0, r.us * 1000);
  }
}

}  // namespace
