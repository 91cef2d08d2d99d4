// What the test folders need alike: a temporary folder that goes away
// with the test, a file read or written whole, a report's key=value, and
// the code a piece of the program ends with.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/progexit.h"

namespace testkit {

// A fresh folder under /tmp, removed with all it holds at the end.
struct tempfolder {
  std::filesystem::path path;

  explicit tempfolder(const char* prefix = "veltro-test") {
    std::string tmpl = std::string("/tmp/") + prefix + "-XXXXXX";
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp " + tmpl);
    path = tmpl;
  }
  ~tempfolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  tempfolder(const tempfolder&) = delete;
  tempfolder& operator=(const tempfolder&) = delete;

  std::string file(std::string_view name) const { return (path / name).string(); }
};

// The whole file; empty when it cannot be read.
inline std::string readfile(const std::filesystem::path& name) {
  std::ifstream f(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

inline void writefile(const std::filesystem::path& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
}

// The value of the line key=... of a report; none when there is no such line.
inline std::string reportvalue(const std::string& report, const std::string& key,
                               const std::string& none = "") {
  std::istringstream in(report);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  return none;
}

// The code of the program end that f raises, or -1 when f returns.
template <class F>
int endcode(F f) {
  try {
    f();
  } catch (const pc::programend& e) {
    return e.code;
  }
  return -1;
}

}  // namespace testkit
