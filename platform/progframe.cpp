// The programs' common frame around their run.
#include "platform/progframe.h"

#include <getopt.h>

#include <cstdio>
#include <iterator>
#include <string_view>
#include <vector>

#include "platform/breaks.h"
#include "platform/console.h"
#include "platform/machine.h"
#include "platform/outcome.h"
#include "platform/progexit.h"
#include "platform/progname.h"

namespace pc {

namespace {

// Every long option of the programs, and whether it takes a value. A
// program that does not know one (kandip's --fast) refuses it later.
constexpr struct {
  const char* name;
  bool value;
} longnames[] = {
    {"help", false},      {"version", false},   {"list", false},       {"batch", false},
    {"fast", false},      {"format", true},     {"io", true},          {"lpt", true},
    {"sim", false},       {"sim-chip", true},   {"sim-state", true},   {"sim-erased", false},
    {"sim-time", true},   {"sim-ports", true},  {"sim-fault", true},   {"sim-report", true},
    {"sim-trace", true},
};

// Whether the option arg names (in full or abbreviated, without "=")
// takes a value, so that the next argument is that value.
bool wantsvalue(std::string_view arg) {
  const std::string_view name = arg.substr(2);
  int found = -1, matches = 0;
  for (int i = 0; i < static_cast<int>(std::size(longnames)); ++i) {
    if (name == longnames[i].name) return longnames[i].value;
    if (std::string_view(longnames[i].name).substr(0, name.size()) == name) {
      found = i;
      ++matches;
    }
  }
  return matches == 1 && longnames[found].value;
}

// A refusal before the run: the reason, and with --batch the outcome line.
int refused(const std::string& msg, int code) {
  errprintf("%s: %s\n", progname(), msg.c_str());
  resultreason(msg);
  if (batchmode()) errprintf("%s\n", resultline(code).c_str());
  return code;
}

}  // namespace

bool longoptions(int& argc, char** argv, std::string& msg) {
  std::vector<char*> longs = {argv[0]};
  std::vector<char*> others;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.size() <= 2 || arg.substr(0, 2) != "--") {
      others.push_back(argv[i]);
      continue;
    }
    longs.push_back(argv[i]);
    if (arg.find('=') == std::string_view::npos && wantsvalue(arg) && i + 1 < argc)
      longs.push_back(argv[++i]);
  }
  std::vector<option> table;
  for (const auto& o : longnames)
    table.push_back({o.name, o.value ? required_argument : no_argument, nullptr, 0});
  table.push_back({nullptr, 0, nullptr, 0});
  // Each option found comes back as its full text; the strings live in
  // written for the rest of the run, as argv's own do.
  static std::vector<std::string> written;
  written.clear();
  written.reserve(longs.size());
  // A refused option still ends a batch run with its result line.
  for (char* a : longs)
    if (std::string_view(a) == "--batch") setbatch(true);
  opterr = 0;
  optind = 0;
  int at = 0;
  const int n = static_cast<int>(longs.size());
  for (int c; (c = getopt_long(n, longs.data(), ":", table.data(), &at)) != -1;) {
    if (c == '?') {
      msg = "unknown option '" + std::string(longs[optind - 1]) + "'";
      return false;
    }
    if (c == ':') {
      msg = "option '" + std::string(longs[optind - 1]) + "' needs a value";
      return false;
    }
    std::string full = std::string("--") + table[at].name;
    if (table[at].has_arg) full += std::string("=") + optarg;
    written.push_back(full);
  }
  int k = 1;
  for (char* a : others) argv[k++] = a;
  for (std::string& w : written) argv[k++] = w.data();
  argc = k;
  argv[argc] = nullptr;
  return true;
}

int runprogram(const programframe& f, int argc, char** argv) {
  breakinit();  // before anything else: a signal from the first moment on is taken
  setprogname(f.name);
  ownboard(f.board);
  std::string msg;
  if (!longoptions(argc, argv, msg)) return earlyend(refused(msg, f.rcusage));
  if (!f.takeown(argc, argv, msg)) {
    errprintf("%s: %s\n", progname(), msg.c_str());
    return earlyend(f.rcusage);
  }
  switch (takeoptions(argc, argv, msg)) {
    case optresult::help:
      f.help();
      return earlyend(0);
    case optresult::list:
      f.list();
      return earlyend(0);
    case optresult::version:
      std::printf("%s %s\n", f.name, f.version);
      return earlyend(0);
    case optresult::error:
      return earlyend(refused(msg, f.rcusage));
    case optresult::ok:
      break;
  }
  if (!platformstart(msg)) {
    platformend();
    return earlyend(refused(msg, f.rcusage));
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
  if (batchmode()) errprintf("%s\n", resultline(code).c_str());
  return code;
}

}  // namespace pc
