// Shared pieces of the small edition's in-process tests: its process-wide
// state back to the start values, keys on standard input, and a decoder
// that turns recorded register writes into the lines the socket sees.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/iorecord.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/progexit.h"
#include "small/image.h"
#include "small/port.h"
#include "small/runseq.h"
#include "small/settings.h"
#include "small/state.h"
#include "sim/machine.h"
#include "tests/keyinput.h"
#include "tests/testkit.h"

namespace smalltest {

inline void resetstate() { kandip::state = kandip::programstate{}; }

// The recording I/O space on the simulated PC's virtual clock, so that the
// procedures' ms waits cost no time. No port holds anything.
class recording {
 public:
  explicit recording(uint8_t (*reader)(uint16_t port)) {
    sim::config cfg;
    cfg.virtualtime = true;
    cfg.ports = {sim::portkind::none, sim::portkind::none, sim::portkind::none,
                 sim::portkind::none};
    std::string err;
    EXPECT_TRUE(sim::start(cfg, err)) << err;
    pc::attachsim();
    pc::iorecordstart(reader);
  }
  ~recording() {
    pc::iorecordstop();
    pc::detachsim();
    sim::stop();
  }
  recording(const recording&) = delete;
  recording& operator=(const recording&) = delete;
};

// Keys on standard input, as the board tests give them.
using ::keyinput;

// The exit code a piece of the program ends with, or -1 when it returns.
using testkit::endcode;

// The board as the socket sees it, rebuilt from the register writes: the
// control latch and the data latch load when their clock bit goes from 1
// to 0. One line per change: Ucc, Upp, mode value, data driver, P1 data
// (the latch's bit order reversed back), PROG and XT.
class linedecoder {
 public:
  std::vector<std::string> feed(const std::vector<pc::ioaccess>& acc) {
    std::vector<std::string> out;
    for (const pc::ioaccess& a : acc) {
      if (!a.write) continue;
      if (a.port == base_) datareg_ = a.value;
      if (a.port != base_ + 2) continue;
      const uint8_t fall = ctrl_ & ~a.value;
      ctrl_ = a.value;
      if (fall & 0x02) dlatch_ = datareg_;
      if (fall & 0x08) clatch_ = datareg_;
      const std::string s = state();
      if (s != last_) out.push_back(s);
      last_ = s;
    }
    return out;
  }

 private:
  std::string state() const {
    uint8_t p1 = 0;
    for (int i = 0; i < 8; ++i)
      if (dlatch_ & (0x80 >> i)) p1 = static_cast<uint8_t>(p1 | 1 << i);
    char s[64];
    std::snprintf(s, sizeof s, "ucc=%d upp=%d m=%d drv=%d d=%02X prog=%d xt=%d", clatch_ >> 3 & 1,
                  clatch_ >> 2 & 1, clatch_ >> 5, !(clatch_ & 0x10), p1, ctrl_ & 1, ctrl_ >> 2 & 1);
    return s;
  }

  uint16_t base_ = 0x378;
  uint8_t datareg_ = 0, ctrl_ = 0x0A, clatch_ = 0x12, dlatch_ = 0;
  std::string last_ = "ucc=0 upp=0 m=0 drv=0 d=00 prog=0 xt=0";
};

}  // namespace smalltest
