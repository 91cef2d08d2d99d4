// The programs' common entry: the machine options first (--sim, --help,
// --version, --format, --fast, ...), then the DOS-style run on the chosen machine.
#include "app/entry.h"

#include <cstdio>
#include <string>

#include "app/cmdline.h"
#include "app/edition.h"
#include "app/runseq.h"
#include "app/settings.h"
#include "loadfile/loadfile.h"
#include "platform/machine.h"
#include "platform/progexit.h"
#include "platform/progname.h"

int programentry(int argc, char** argv) {
  pc::setprogname(programname);
  std::string msg;
  takefast(argc, argv);
  if (!lf::takeformat(argc, argv, msg)) {
    std::fprintf(stderr, "%s: %s\n", pc::progname(), msg.c_str());
    return rcusage;
  }
  switch (pc::takeoptions(argc, argv, msg)) {
    case pc::optresult::help:
      usagetext();
      std::fputs(pc::optionshelp(), stdout);
      std::fputs(lf::formathelp(), stdout);
      std::fputs(fasthelp(), stdout);
      return 0;
    case pc::optresult::version:
      std::printf("%s %s\n", programname, version);
      return 0;
    case pc::optresult::error:
      std::fprintf(stderr, "%s: %s\n", pc::progname(), msg.c_str());
      return rcusage;
    case pc::optresult::ok:
      break;
  }
  if (!pc::platformstart(msg)) {
    std::fprintf(stderr, "%s: %s\n", pc::progname(), msg.c_str());
    pc::platformend();
    return rcusage;
  }
  int code = rcok;
  try {
    programmain(argc, argv);
  } catch (const pc::programend& e) {
    code = e.code;
  }
  // The simulator's files that could not be written must not pass for a
  // good run.
  if (!pc::platformend() && code == rcok) code = rcfile;
  return code;
}
