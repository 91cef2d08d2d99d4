// Selecting the machine the programs run on, from the long options that
// the DOS-style command line never uses: the simulator (--sim...), ppdev
// (default) or direct I/O (--io=direct --lpt=...). Start-up and the
// orderly end of the platform.
#pragma once
#include <string>

#include "sim/machine.h"

namespace pc {

enum class optresult { ok, help, version, list, error };

// Takes the platform's long options and --help/--version out of argv
// (argc shrinks). On error, msg says why.
optresult takeoptions(int& argc, char** argv, std::string& msg);

// The board kind that --sim-ports' "board" stands for: the program's own
// (main or small). Set before takeoptions.
void ownboard(sim::portkind kind);

// Text for --help: the machine options, one per line.
const char* optionshelp();

// Brings up console, keyboard, signals and the machine. False with msg
// when the machine cannot be set up (bad simulator state file, say).
bool platformstart(std::string& msg);

// Ends the platform: socket state saved, report written, ports released,
// terminal restored. Safe to call more than once. False when a file of
// the simulator's could not be written (said on standard error).
bool platformend();

bool onsimulator();

// After the board search failed on a real PC whose BIOS table has no port
// at all: one reason line on how to get one, or the simulator.
void noporthint();

// The part in the socket of the selected device row: the simulator takes it
// when --sim-chip named none. False with msg when its state cannot be had.
bool devicechosen(const char* part, std::string& msg);

// For in-process tests: route the ports and the clock to a simulator that
// sim::start has brought up.
void attachsim();
void detachsim();

}  // namespace pc
