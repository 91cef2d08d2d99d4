// What a run on the simulator leaves behind, read back for the checks:
// the report (line state, breaches, tones), the chip's state file and its
// .meta, and a fixture that builds the machine options of one run.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "harness.h"

namespace e2e {

using testkit::readfile;
using testkit::writefile;
bool exists(const std::string& path);

struct simreport {
  std::map<std::string, std::string> values;
  std::vector<std::string> errors;
  std::vector<std::string> warnings;
  std::string text;
  std::string get(const std::string& key) const;
  long num(const std::string& key) const;
};

simreport readreport(const std::string& path);

// The moments (ns) at which a one-bit line of the board changes, from a
// VCD trace: the line's identifier from its first $var of that name, then
// every value line.
struct linechanges {
  std::vector<long long> rises;  // to 1
  std::vector<long long> all;
};

linechanges tracechanges(const std::string& vcd, const std::string& name);

// A test pattern of n bytes that differs from address to address.
std::string pattern(std::size_t n, unsigned seed = 1);

// One chip on the simulated board, virtual time, everything in a fresh
// directory.
class simrun : public ::testing::Test {
 protected:
  tempdir dir;
  std::string state() const { return dir.file("chip.bin"); }
  std::string meta() const { return dir.file("chip.bin.meta"); }
  std::string reportfile() const { return dir.file("report.txt"); }
  std::string file(const char* name) const { return dir.file(name); }
  // The program that simple() runs.
  std::string program = programpath();

  // Machine options for the chip, then the extra machine options, then the
  // programmer's own arguments.
  std::vector<std::string> args(const std::string& chip, const std::vector<std::string>& dos,
                                const std::vector<std::string>& machine = {}) const;

  simreport report() const { return readreport(reportfile()); }
  std::string lockline() const;            // "lock=..." of the .meta
  // No error breach, socket off at the end.
  void expectclean() const;

  // Insert IC, the work, READY: space at both prompts, and answer (when
  // given) at the output file's question. The screen goes to last.
  int simple(const std::vector<std::string>& a, const std::string& answer = "");
  std::string last;
  // The READY prompt of the program simple runs.
  std::string ready = "READY.   Remove IC and press SPACE (or change IC and press R) ...";
};

}  // namespace e2e
