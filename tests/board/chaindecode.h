// A model of the board's outputs for the tests, fed with recorded register
// writes: the four shift registers, the latch, the direct lines and the
// output enable. It shows what the chip side would see.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/iorecord.h"

struct chaindecoder {
  uint16_t base = 0x378;
  uint8_t data = 0xA0, ctrl = 0x02;        // register values
  uint8_t sdata = 0, slow = 0, shigh = 0, sctrl = 0;  // shift registers
  uint8_t ldata = 0, llow = 0, lhigh = 0, lctrl = 0;  // latched outputs
  int latches = 0;

  uint16_t laddr() const { return uint16_t(lhigh << 8 | llow); }

  // The state the chip side sees: latched chain and the direct lines
  // (xt, prog active when their register bit is 0; the driver when 1).
  std::string state() const {
    char s[80];
    std::snprintf(s, sizeof s, "c=%02X a=%04X d=%02X xt=%d prog=%d drv=%d", lctrl, laddr(),
                  ldata, !(data & 0x20), !(data & 0x80), (data & 0x10) != 0);
    return s;
  }

  void write(uint16_t port, uint8_t v) {
    if (port == base) {
      if (!(data & 0x01) && (v & 0x01)) {
        sdata = uint8_t(sdata << 1 | ((v >> 1) & 1));
        slow = uint8_t(slow << 1 | ((v >> 2) & 1));
        shigh = uint8_t(shigh << 1 | ((v >> 3) & 1));
      }
      if (!(data & 0x40) && (v & 0x40)) {
        ldata = sdata, llow = slow, lhigh = shigh, lctrl = sctrl;
        ++latches;
      }
      data = v;
    } else if (port == base + 2) {
      // Pin 14 is inverted by the port: the chain sees NOT bit 1.
      if (!(ctrl & 0x04) && (v & 0x04)) sctrl = uint8_t(sctrl << 1 | (((v >> 1) & 1) ^ 1));
      ctrl = v;
    }
  }

  // Feeds the writes and returns each distinct state seen after a change.
  std::vector<std::string> feed(const std::vector<pc::ioaccess>& log) {
    std::vector<std::string> states;
    std::string last = state();
    for (const auto& a : log) {
      if (!a.write) continue;
      write(a.port, a.value);
      std::string now = state();
      if (now != last) states.push_back(now);
      last = now;
    }
    return states;
  }
};
