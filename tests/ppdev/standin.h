// Running the real programs on the ppdev path with the preloaded stand-in
// for the kernel's parallel-port driver, the simulator's board behind it,
// and reading back the claim record it keeps.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/harness.h"
#include "tests/e2e/simcheck.h"

namespace e2e {

// One line of the claim record: the process, what it did, the port, and
// the error it got (empty: none).
struct claimevent {
  int pid = 0;
  std::string event;
  int port = -1;
  std::string err;
};

// The stand-in's set-up for one run (see tests/ppdev/standin/driver.h).
struct portsetup {
  std::string ports = "board";    // parport0-3: board, empty, none
  std::string chip = "AT89C2051";
  std::string fault;
  std::string extra;              // further settings: lp=0;noaccess=1;...
  std::string state;              // the chip's state file ("": the usual one)
};

class ppdevrun : public ::testing::Test {
 protected:
  tempdir dir;
  std::string state() const { return dir.file("chip.bin"); }
  std::string meta() const { return dir.file("chip.bin.meta"); }
  std::string reportfile() const { return dir.file("report.txt"); }
  std::string file(const char* name) const { return dir.file(name); }

  // The environment of a run through the stand-in; report names the
  // simulator's report file ("" for the usual one).
  options through(const portsetup& s, const std::string& report = "") const;

  simreport report() const { return readreport(reportfile()); }
  std::vector<claimevent> claims() const;
  int count(const std::string& event, const std::string& err = "") const;
  // No error breach, socket off; every claim given back by PPRELEASE, no
  // register access outside a claim, every device file closed.
  void expectclean() const;
};

}  // namespace e2e
