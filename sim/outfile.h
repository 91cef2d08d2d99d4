// Closing one of the simulator's output files (report, trace) with every
// error seen: a file that is not whole is said so and, when it is a
// regular file, removed rather than left cut short.
#pragma once
#include <cstdio>
#include <string>

namespace sim {

bool closechecked(std::FILE* f, const std::string& path, const char* what);

}  // namespace sim
