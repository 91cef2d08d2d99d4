// The programs' common frame around their run.
#include "platform/progframe.h"

#include <cstdio>

#include "platform/machine.h"
#include "platform/outcome.h"
#include "platform/progexit.h"
#include "platform/progname.h"

namespace pc {

namespace {

// A refusal before the run: the reason, and with --batch the outcome line.
int refused(const std::string& msg, int code) {
  std::fprintf(stderr, "%s: %s\n", progname(), msg.c_str());
  resultreason(msg);
  if (batchmode()) std::fprintf(stderr, "%s\n", resultline(code).c_str());
  return code;
}

}  // namespace

int runprogram(const programframe& f, int argc, char** argv) {
  setprogname(f.name);
  ownboard(f.board);
  std::string msg;
  if (!f.takeown(argc, argv, msg)) {
    std::fprintf(stderr, "%s: %s\n", progname(), msg.c_str());
    return f.rcusage;
  }
  switch (takeoptions(argc, argv, msg)) {
    case optresult::help:
      f.help();
      return 0;
    case optresult::version:
      std::printf("%s %s\n", f.name, f.version);
      return 0;
    case optresult::error:
      return refused(msg, f.rcusage);
    case optresult::ok:
      break;
  }
  if (!platformstart(msg)) {
    platformend();
    return refused(msg, f.rcusage);
  }
  int code = f.rcok;
  try {
    f.run(argc, argv);
  } catch (const programend& e) {
    code = e.code;
  }
  // The simulator's files that could not be written must not pass for a
  // good run.
  if (!platformend() && code == f.rcok) code = f.rcfile;
  if (batchmode()) std::fprintf(stderr, "%s\n", resultline(code).c_str());
  return code;
}

}  // namespace pc
