// A simulated PC on virtual time with the board on LPT1 and one chip in
// its socket, for the tests of the calibration and the device procedures.
// The chip's memory file and the run report live in a temporary folder.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/settings.h"
#include "board/detect.h"
#include "board/port.h"
#include "board/timing.h"
#include "catalog/catalog.h"
#include "devices/at89.h"
#include "image/image.h"
#include "platform/bios.h"
#include "platform/machine.h"
#include "sim/machine.h"
#include "tests/resetstate.h"
#include "tests/testkit.h"

struct simboard {
  testkit::tempfolder folder{"veltro-board"};
  std::filesystem::path dir = folder.path;
  std::filesystem::path statefile = dir / "chip.bin", reportfile = dir / "report.txt";
  std::filesystem::path tracefile;   // a VCD trace of the run when set before start
  bool realtime = false;             // the machine on real time when set before start
  bool up = false;

  ~simboard() { stop(); }

  // Starts the machine with the part of the row of the device type (or
  // another chip) and puts the programmer's state where the start-up
  // sequence leaves it.
  void start(int16_t devicetype, sim::faults f = {},
             std::array<sim::portkind, 4> ports = {sim::portkind::board, sim::portkind::none,
                                                   sim::portkind::none, sim::portkind::none},
             const char* chip = nullptr) {
    const devicerow* row = rowoftype(devtype(devicetype));
    ASSERT_NE(row, nullptr);
    sim::config cfg;
    cfg.virtualtime = !realtime;
    cfg.chip = chip ? chip : row->part;
    cfg.statefile = statefile.string();
    cfg.reportfile = reportfile.string();
    cfg.tracefile = tracefile.string();
    cfg.ports = ports;
    cfg.fault = std::move(f);
    std::string err;
    ASSERT_TRUE(sim::start(cfg, err)) << err;
    pc::attachsim();
    up = true;

    resetstate();
    selectrow(*row);
    if (is20pin()) rs.xtpowerup = 0;
    rs.commconst = timing.timeconst;
  }

  // The board found on LPT1 and put into its first state.
  void attach() {
    rs.portnumber = 1;
    rs.portbase = pc::biosword(0x08);
    setports(rs.portbase);
    portinit();
  }

  void stop() {
    if (!up) return;
    pc::detachsim();
    sim::stop();
    up = false;
  }

  std::vector<uint8_t> memory() const {
    const std::string bytes = testkit::readfile(statefile);
    return {bytes.begin(), bytes.end()};
  }

  // The lock line of the chip's state, e.g. "1,2".
  std::string locks() const {
    return testkit::reportvalue(testkit::readfile(statefile.string() + ".meta"), "lock", "?");
  }

  // The report's value for a key such as "errors".
  std::string report(const std::string& key) const {
    return testkit::reportvalue(testkit::readfile(reportfile), key, "?");
  }

  std::string reporttext() const { return testkit::readfile(reportfile); }
};
