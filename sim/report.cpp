// Writing the report file: key=value lines, then one line per breach
// ("error: 1234.5 us: text").
#include "sim/report.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "sim/outfile.h"

namespace sim {

// The fprintf results are not checked one by one: a failed write leaves the stream's error flag
// set, and closechecked finds it at the end. An existing report is emptied on opening.
bool writereport(const std::string& path, const reportstate& r, const breachlog& log) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) {
    std::fprintf(stderr, "simulator: cannot write report %s: %s\n", path.c_str(),
                 std::strerror(errno));
    return false;
  }
  std::fprintf(f,
               "errors=%u\nwarnings=%u\nucc=%d\nupp=%s\nextvpp=%s\nled=%s\ntones=%u\nchip=%s\n"
               "damaged=%s\n",
               log.errors(), log.warnings(), r.ucc ? 1 : 0, r.upp.c_str(), r.extvpp ? "on" : "off",
               r.led ? "on" : "off", r.tones, r.chip.c_str(), r.damaged ? "yes" : "no");
  // The casts match %llu whatever type uint64_t is on the platform. Times kept in ns are cut to
  // whole microseconds, so 1999 ns is written as 1.
  std::fprintf(f,
               "accesses=%llu\nloops=%llu\ndelayms=%llu\nwaitus=%llu\nnominalus=%llu\n"
               "readyus=%llu\nbusypolls=%llu\npulses=%llu\npulseus=%llu\n",
               static_cast<unsigned long long>(r.accesses),
               static_cast<unsigned long long>(r.passes),
               static_cast<unsigned long long>(r.delayms),
               static_cast<unsigned long long>(r.waitns / 1000),
               static_cast<unsigned long long>(r.nominalns / 1000),
               static_cast<unsigned long long>(r.readyns / 1000),
               static_cast<unsigned long long>(r.busypolls),
               static_cast<unsigned long long>(r.pulses),
               static_cast<unsigned long long>(r.pulsens / 1000));
  // Breaches come out in the log's own order, warnings as well as errors, with a tenth of a
  // microsecond kept: 1234500 ns prints as 1234.5 us.
  for (const breach& b : log.lines())
    std::fprintf(f, "%s: %.1f us: %s\n", b.error ? "error" : "warning",
                 static_cast<double>(b.t) / 1000.0, b.text.c_str());
  return closechecked(f, path, "report");
}

}  // namespace sim
