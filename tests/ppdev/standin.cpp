// The fixture of the runs through the preloaded ppdev stand-in.
#include "tests/ppdev/standin.h"

#include <sstream>

namespace e2e {

// Writes the set-up as key=value items that the driver splits at semicolons, so a value cannot
// contain one. Empty state and report fall back to the usual files, and an empty chip or fault is
// left out.
options ppdevrun::through(const portsetup& s, const std::string& report) const {
  std::string cfg = "dir=" + dir.path() + ";ports=" + s.ports +
                    ";state=" + (s.state.empty() ? state() : s.state) +
                    ";report=" + (report.empty() ? reportfile() : report);
  if (!s.chip.empty()) cfg += ";chip=" + s.chip;
  if (!s.fault.empty()) cfg += ";fault=" + s.fault;
  // Goes last and unchanged, so it may hold several items, and a repeated chip or state replaces
  // the earlier one.
  if (!s.extra.empty()) cfg += ";" + s.extra;
  options o;
  o.env = {std::string("LD_PRELOAD=") + PPDEVSIM_PRELOAD, "PPDEVSIM=" + cfg};
  o.dir = dir.path();  // a relative file name stays out of the source tree
  return o;
}

std::vector<claimevent> ppdevrun::claims() const {
  std::vector<claimevent> v;
  std::istringstream in(readfile(dir.file("claims.txt")));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    claimevent e;
    std::string port;
    // A success line has three words, which leaves err empty; "412 claim parport0 ENXIO" fills it.
    words >> e.pid >> e.event >> port >> e.err;
    if (port.rfind("parport", 0) == 0) e.port = std::stoi(port.substr(7));
    v.push_back(e);
  }
  return v;
}

// err must match exactly, so the default counts successes only.
int ppdevrun::count(const std::string& event, const std::string& err) const {
  int n = 0;
  for (const claimevent& e : claims()) n += e.event == event && e.err == err;
  return n;
}

void ppdevrun::expectclean() const {
  const simreport r = report();
  EXPECT_EQ(r.num("errors"), 0) << r.text;
  EXPECT_EQ(r.get("ucc"), "0") << r.text;
  EXPECT_EQ(r.get("upp"), "off") << r.text;
  const std::string record = readfile(dir.file("claims.txt"));
  EXPECT_EQ(count("claim"), count("release")) << record;
  EXPECT_EQ(count("open"), count("close")) << record;
  for (const char* never : {"release-at-close", "held-at-exit"})
    EXPECT_EQ(count(never), 0) << never << "\n" << record;
  // This event is recorded with its error, so a count without EINVAL would find nothing.
  EXPECT_EQ(count("unclaimed-access", "EINVAL"), 0) << record;
}

}  // namespace e2e
