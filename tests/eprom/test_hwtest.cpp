// The /H hardware test with a 12.5 V EPROM row selected: the upp12set
// step still shows the 12 V level (address bit 15 set), upp12.5set the
// 12.5 V one; ESC at the next key wait takes the supplies down.
#include <string>
#include <vector>

#include "board/detect.h"
#include "board/port.h"
#include "platform/iorecord.h"
#include "tests/app/apptest.h"
#include "tests/board/chaindecode.h"

namespace {

using apptest::apptest;

constexpr uint16_t dataport = 0x378;

uint8_t idle(uint16_t) { return 0xFF; }

class eprom12v : public apptest {};

TEST_F(eprom12v, upp12setgives12vwitha27crowselected) {
  const struct {
    int dnumber;
    int steps;   // keys before the ESC
    std::vector<std::string> states;
  } cases[] = {
      {64, 5,
       {"c=00 a=0000 d=00 xt=0 prog=0 drv=0", "c=80 a=0000 d=00 xt=0 prog=0 drv=0",
        "c=81 a=0000 d=00 xt=0 prog=0 drv=0", "c=85 a=0000 d=00 xt=0 prog=0 drv=0",
        "c=83 a=8000 d=00 xt=0 prog=0 drv=0", "c=85 a=0000 d=00 xt=0 prog=0 drv=0",
        "c=81 a=0000 d=00 xt=0 prog=0 drv=0", "c=80 a=0000 d=00 xt=0 prog=0 drv=0"}},
      {512, 6,
       {"c=00 a=0000 d=00 xt=0 prog=0 drv=0", "c=80 a=0000 d=00 xt=0 prog=0 drv=0",
        "c=81 a=0000 d=00 xt=0 prog=0 drv=0", "c=85 a=0000 d=00 xt=0 prog=0 drv=0",
        "c=83 a=8000 d=00 xt=0 prog=0 drv=0", "c=83 a=0000 d=00 xt=0 prog=0 drv=0",
        "c=85 a=0000 d=00 xt=0 prog=0 drv=0", "c=81 a=0000 d=00 xt=0 prog=0 drv=0",
        "c=80 a=0000 d=00 xt=0 prog=0 drv=0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dnumber);
    resetstate();
    selectrow(*findrow(c.dnumber, edeprom));
    pc::iorecordstart(idle);
    rs.portbase = dataport;
    portinit();
    chaindecoder dec;
    dec.feed(pc::iorecorded());
    pc::iorecorded().clear();
    for (int i = 0; i < c.steps; i++) pc::ungetch(' ');
    EXPECT_EQ(endcode([] { hwtest(); }), 1);   // the input's end reads as ESC
    EXPECT_EQ(dec.feed(pc::iorecorded()), c.states);
    pc::iorecordstop();
  }
}

}  // namespace
