// The programs this build makes and what their --help lists, for the
// checks that the manual pages, the package and the shell completion keep
// up with them.
#pragma once
#include <set>
#include <string>
#include <vector>

namespace e2e {

// Every program of the build (one entry point in programs/ each).
std::vector<std::string> programs();
// The path of a program in the build folder.
std::string built(const std::string& prog);

// The switches and long options a --help text lists: "/E....Erase" and
// "/M ...generate" at the start of a line, "  --sim-chip=NAME  ..." indented
// (the name without its value).
std::set<std::string> listed(const std::string& help);

}  // namespace e2e
