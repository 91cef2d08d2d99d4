// Helpers for the simulator tests: a temporary directory, a machine on
// virtual time with its report file, and a hand-driven LPT port that
// shifts chain values in register write by register write.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "sim/machine.h"
#include "tests/testkit.h"

namespace simtest {

using tempdir = testkit::tempfolder;
using testkit::readfile;
using testkit::reportvalue;

// The port registers, written as a person would by hand.
struct lpt {
  uint16_t base = 0x378;
  uint8_t d = 0, c = 0;
  void data(uint8_t v) { d = v; sim::out(base, v); }
  void ctrl(uint8_t v) { c = v; sim::out(static_cast<uint16_t>(base + 2), v); }
  uint8_t status() const { return sim::in(static_cast<uint16_t>(base + 1)); }
  void setd(uint8_t mask, bool on) { data(on ? d | mask : d & ~mask); }
  void setc(uint8_t mask, bool on) { ctrl(on ? c | mask : c & ~mask); }
  // Eight clocks, most significant bit first; pin 14 carries the control
  // bit, so C1 is written inverted.
  void shift(uint8_t chipdata, uint16_t addr, uint8_t control) {
    for (int bit = 7; bit >= 0; --bit) {
      uint8_t v = d & 0xB0;
      if (chipdata >> bit & 1) v |= 0x02;
      if (addr >> bit & 1) v |= 0x04;
      if (addr >> (bit + 8) & 1) v |= 0x08;
      data(v);
      setc(0x02, !(control >> bit & 1));
      data(d | 0x01);
      data(d & ~0x01);
      setc(0x04, true);
      setc(0x04, false);
    }
  }
  void latch() {
    data(d | 0x40);
    data(d & ~0x40);
  }
  void send(uint8_t chipdata, uint16_t addr, uint8_t control) {
    shift(chipdata, addr, control);
    latch();
  }
  // The read-back register: load, then bus bit 7 first; a 0 read is a 1.
  uint8_t readbus() {
    setc(0x08, true);
    uint8_t r = 0;
    for (int bit = 7; bit >= 0; --bit) {
      if (!(status() & 0x20)) r |= static_cast<uint8_t>(1 << bit);
      data(d | 0x01);
      data(d & ~0x01);
    }
    setc(0x08, false);
    return r;
  }
};

// A started machine on virtual time, stopped (report written) at the end.
struct machinetest : ::testing::Test {
  tempdir dir;
  sim::config cfg;
  std::string report;

  machinetest() {
    cfg.virtualtime = true;
    cfg.reportfile = dir.file("report.txt");
    cfg.statefile = dir.file("chip.bin");
  }
  ~machinetest() override { sim::stop(); }
  void start(const std::string& chip = "AT89C2051") {
    cfg.chip = chip;
    std::string err;
    ASSERT_TRUE(sim::start(cfg, err)) << err;
  }
  std::string finish() {
    sim::stop();
    report = readfile(cfg.reportfile);
    return report;
  }
};

}  // namespace simtest
