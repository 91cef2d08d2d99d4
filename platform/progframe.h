// The frame every programmer program runs in: its own options, then the
// machine's (--sim, --help, --version, ...), the platform brought up, the
// DOS-style run, and the return code once the platform is down again.
#pragma once
#include <string>

#include "sim/machine.h"

namespace pc {

struct programframe {
  const char* name;            // starts its lines on standard error
  const char* version;         // --version shows the name and this
  sim::portkind board;         // the board kind the program drives
  // The program's own options, taken out of argv; false with msg on a bad one.
  bool (*takeown)(int& argc, char** argv, std::string& msg);
  void (*help)();              // --help: the usage text and every option's help
  void (*list)();              // --list: every part served, one a line
  void (*run)(int argc, char** argv);   // ends by progexit
  int rcok;
  int rcusage;
  int rcfile;                  // the simulator's files could not be written
};

int runprogram(const programframe& f, int argc, char** argv);

// The long options (the arguments that begin with "--") read by
// getopt_long and written back in their full form, "--name" or
// "--name=value", after the DOS-style arguments: "--opt VALUE" and an
// unambiguous abbreviation come out as "--option=VALUE". The DOS switches,
// "-e" as much as "/E", never reach getopt_long. False with msg on an
// unknown option or a missing value.
bool longoptions(int& argc, char** argv, std::string& msg);

}  // namespace pc
