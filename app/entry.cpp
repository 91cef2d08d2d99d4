// The programs' common entry: the edition's own options (--fast,
// --format), then the machine's (--sim, --help, --version, ...), then the
// DOS-style run on the chosen machine, in the platform's program frame.
#include "app/entry.h"

#include <cstdio>
#include <string>

#include "app/cmdline.h"
#include "app/edition.h"
#include "app/runseq.h"
#include "app/settings.h"
#include "loadfile/loadfile.h"
#include "platform/machine.h"
#include "platform/progframe.h"

namespace {

bool takeown(int& argc, char** argv, std::string& msg) {
  takefast(argc, argv);
  return lf::takeformat(argc, argv, msg);
}

void help() {
  usagetext();
  std::fputs(pc::optionshelp(), stdout);
  std::fputs(lf::formathelp(), stdout);
  std::fputs(fasthelp(), stdout);
}

}  // namespace

int programentry(int argc, char** argv) {
  const pc::programframe frame{.name = programname,
                               .version = version,
                               .board = sim::portkind::main,
                               .takeown = takeown,
                               .help = help,
                               .list = partlist,
                               .run = programmain,
                               .rcok = rcok,
                               .rcusage = rcusage,
                               .rcfile = rcfile};
  return pc::runprogram(frame, argc, argv);
}
