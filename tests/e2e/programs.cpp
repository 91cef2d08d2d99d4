// The programs of the build and the names their --help texts list.
#include "programs.h"

#include <sstream>

namespace e2e {

// Splits the build's program list at white space, joins names to the build folder, and picks
// switch names out of a help text.
std::vector<std::string> programs() {
  std::vector<std::string> names;
  std::istringstream in(VELTRO_PROGRAMS);
  for (std::string name; in >> name;) names.push_back(name);
  return names;
}

std::string built(const std::string& prog) { return std::string(VELTRO_BUILD_DIR) + "/" + prog; }

std::set<std::string> listed(const std::string& help) {
  std::set<std::string> names;
  std::istringstream in(help);
  for (std::string line; std::getline(in, line);) {
    auto at = line.find_first_not_of(' ');
    if (at == std::string::npos) continue;
    if (at == 0 && line[0] == '/') {
      // "/E....Erase" gives "/E".
      names.insert(line.substr(0, line.find_first_of(". ")));
    } else if (line.compare(at, 2, "--") == 0) {
      auto end = line.find_first_of("=| ", at);
      // "  --sim-chip=NAME" gives "--sim-chip"; with no delimiter, npos as the length takes the
      // rest of the line.
      names.insert(line.substr(at, end == std::string::npos ? end : end - at));
    }
  }
  return names;
}

}  // namespace e2e
