// kandip 1.5, the small edition: AT89C2051 and AT89C1051 on the two-latch
// board. Its --format, then the machine options; then the DOS-style run.
#include <cstdio>
#include <string>

#include "loadfile/loadfile.h"
#include "platform/machine.h"
#include "platform/progframe.h"
#include "small/runseq.h"
#include "small/settings.h"

namespace {

void help() {
  kandip::usagetext(true);
  std::fputs(pc::optionshelp(), stdout);
  std::fputs(lf::formathelp(), stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const pc::programframe frame{.name = "kandip",
                               .version = "1.5",
                               .board = sim::portkind::small,
                               .takeown = lf::takeformat,
                               .help = help,
                               .list = kandip::partlist,
                               .run = kandip::programmain,
                               .rcok = kandip::rcok,
                               .rcusage = kandip::rcusage,
                               .rcfile = kandip::rcfail};
  return pc::runprogram(frame, argc, argv);
}
