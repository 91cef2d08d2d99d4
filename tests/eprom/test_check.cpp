// The check driver over a 2716 whose bytes a small model answers through
// the read-back line: the listing of failing bytes with its keys, and the
// Ctrl-Q poll that runs after every byte of a walk, the failing one too.
#include <cstring>
#include <string>
#include <vector>

#include "app/settings.h"
#include "board/detect.h"
#include "board/port.h"
#include "eprom/eprom.h"
#include "platform/iorecord.h"
#include "tests/app/apptest.h"
#include "tests/board/chaindecode.h"

namespace {

using apptest::apptest;

constexpr uint16_t dataport = 0x378;

// The chip behind the board: its bytes at the latched address, shifted
// out bit 7 first from the moment the read-back select goes up.
struct modelchip {
  chaindecoder dec;
  size_t seen = 0;
  int bit = 0;
  uint8_t mem[2048];
} model;

uint8_t answer(uint16_t port) {
  const auto& log = pc::iorecorded();
  for (; model.seen < log.size(); model.seen++) {
    const pc::ioaccess& a = log[model.seen];
    if (!a.write) continue;
    if (a.port == dataport + 2 && !(model.dec.ctrl & 0x08) && (a.value & 0x08)) model.bit = 0;
    model.dec.write(a.port, a.value);
  }
  if (port != dataport + 1) return 0xFF;
  const uint8_t b = model.mem[model.dec.laddr() & 0x7FF];
  const bool one = (b >> (7 - model.bit++)) & 1;
  return one ? 0x00 : 0x20;   // a 0 on the line is a data bit of 1
}

class epromcheckkeys : public apptest {
 protected:
  void SetUp() override {
    apptest::SetUp();
    ep = epromstate{};
    selectrow(*findrow(16, edeprom));
    rs.quiet = 1;
    model = modelchip{};
    std::memset(model.mem, 0xFF, sizeof model.mem);
    pc::iorecordstart(answer);
    rs.portbase = dataport;
    portinit();
  }
  void TearDown() override {
    pc::iorecordstop();
    apptest::TearDown();
  }
};

const std::string pause = "\rAny key...\r\r            \r";

// Blank test over four bytes; one programmed byte, keys typed ahead.
TEST_F(epromcheckkeys, ctrlqpollinablankcheck) {
  const struct {
    const char* what;
    uint16_t programmed;
    int lastkey;
    std::vector<int> typed;   // in the order typed
    std::string shown;
  } cases[] = {
      // The failing byte is polled: Ctrl-Q ends that walk only, with its
      // failure; the listing goes on after the pause.
      {"Ctrl-Q at the failing byte", 0, 0, {ctrlq, ' '},
       "\r0000h\a\r\nTERMINATED\r\n\r\r0000h:   Expected: FFh Found: 00h\r\n" + pause +
           "\r0001h\r0002h\r0003h\r"},
      // The key seen last is dropped there, so the pause takes the next.
      {"the last key again at the failing byte", 0, 'x', {'x', ' '},
       "\r0000h\r\r0000h:   Expected: FFh Found: 00h\r\n" + pause + "\r0001h\r0002h\r0003h\r"},
      // Ctrl-Q before the failure ends the walk clean: nothing listed.
      {"Ctrl-Q before the failing byte", 2, 0, {ctrlq},
       "\r0000h\a\r\nTERMINATED\r\n\r"},
      // A failing byte with no key waiting: listed, the pause, the rest.
      {"no key typed", 1, 0, {' '},
       "\r0000h\r0001h\r\r0001h:   Expected: FFh Found: 12h\r\n" + pause + "\r0002h\r0003h\r"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::memset(model.mem, 0xFF, sizeof model.mem);
    model.mem[c.programmed] = c.programmed == 1 ? 0x12 : 0x00;
    run.comperror = 0;
    ep.lastkey = c.lastkey;
    for (auto k = c.typed.rbegin(); k != c.typed.rend(); ++k) pc::ungetch(*k);
    mark();
    epromcheck(4, walkblank);
    EXPECT_EQ(output(), c.shown);
    EXPECT_EQ(run.comperror, c.programmed != 2);
    EXPECT_FALSE(pc::kbhit());
  }
}

}  // namespace
