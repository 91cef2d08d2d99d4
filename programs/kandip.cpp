// kandip 1.5, the small edition: AT89C2051 and AT89C1051 on the two-latch
// board. The machine options come first; then the DOS-style run.
#include <cstdio>
#include <string>

#include "loadfile/loadfile.h"
#include "platform/machine.h"
#include "platform/progexit.h"
#include "platform/progname.h"
#include "small/runseq.h"
#include "small/settings.h"

int main(int argc, char** argv) {
  std::string msg;
  pc::setprogname("kandip");
  pc::ownboard(sim::portkind::small);
  if (!lf::takeformat(argc, argv, msg)) {
    std::fprintf(stderr, "%s: %s\n", pc::progname(), msg.c_str());
    return kandip::rcusage;
  }
  switch (pc::takeoptions(argc, argv, msg)) {
    case pc::optresult::help:
      kandip::usagetext();
      std::fputs(pc::optionshelp(), stdout);
      std::fputs(lf::formathelp(), stdout);
      return 0;
    case pc::optresult::version:
      std::puts("kandip 1.5");
      return 0;
    case pc::optresult::error:
      std::fprintf(stderr, "%s: %s\n", pc::progname(), msg.c_str());
      return kandip::rcusage;
    case pc::optresult::ok:
      break;
  }
  if (!pc::platformstart(msg)) {
    std::fprintf(stderr, "%s: %s\n", pc::progname(), msg.c_str());
    pc::platformend();
    return kandip::rcusage;
  }
  int code = kandip::rcok;
  try {
    kandip::programmain(argc, argv);
  } catch (const pc::programend& e) {
    code = e.code;
  }
  // The simulator's files that could not be written must not pass for a
  // good run.
  if (!pc::platformend() && code == kandip::rcok) code = kandip::rcfail;
  return code;
}
