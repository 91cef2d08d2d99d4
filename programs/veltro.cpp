// veltro 4.1, the main edition: AT89C flash microcontrollers on the main
// board. The machine options come first; then the DOS-style run.
#include <cstdio>
#include <string>
#include "app/runseq.h"
#include "app/settings.h"
#include "image/image.h"
#include "platform/machine.h"
#include "platform/progexit.h"

int main(int argc, char** argv) {
  std::string msg;
  switch (pc::takeoptions(argc, argv, msg)) {
    case pc::optresult::help:
      usagetext();
      std::fputs(pc::optionshelp(), stdout);
      return 0;
    case pc::optresult::version:
      std::puts("veltro 4.1");
      return 0;
    case pc::optresult::error:
      std::fprintf(stderr, "veltro: %s\n", msg.c_str());
      return rcusage;
    case pc::optresult::ok:
      break;
  }
  if (!pc::platformstart(msg)) {
    std::fprintf(stderr, "veltro: %s\n", msg.c_str());
    pc::platformend();
    return rcusage;
  }
  int code = rcok;
  try {
    programmain(argc, argv);
  } catch (const pc::programend& e) {
    code = e.code;
  }
  releaseworkarea();
  pc::platformend();
  return code;
}
