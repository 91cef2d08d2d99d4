// A simulator's VCD trace read back as timed lines for golden sequences:
// per time step the microseconds since the step before and the changes of
// the lines a test names.
#pragma once
#include <cstdint>
#include <cstdio>
#include <map>
#include <span>
#include <sstream>
#include <string>
#include <vector>

// One line per time step from since on: the microseconds after the step
// before, then each change of the named lines (by their names in any
// scope), vectors in hexadecimal.
inline std::vector<std::string> timedlines(const std::string& vcd, uint64_t since,
                                           std::span<const char* const> lines) {
  std::map<std::string, std::string> names;  // VCD id -> line name
  std::istringstream in(vcd);
  std::string line;
  while (std::getline(in, line) && line != "$enddefinitions $end") {
    std::istringstream w(line);
    std::string var, kind, width, id, name;
    if (!(w >> var >> kind >> width >> id >> name) || var != "$var") continue;
    for (const char* s : lines)
      if (name == s) names[id] = name;
  }
  std::vector<std::string> out;
  uint64_t t = 0, last = since;
  std::string changes;
  auto flush = [&] {
    if (changes.empty() || t < since) {
      changes.clear();
      return;
    }
    char head[32];
    std::snprintf(head, sizeof head, "+%.1f", static_cast<double>(t - last) / 1000.0);
    out.push_back(head + changes);
    changes.clear();
    last = t;
  };
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    if (line[0] == '#') {
      flush();
      t = std::stoull(line.substr(1));
      continue;
    }
    std::string value, id;
    if (line[0] == 'b' || line[0] == 'r') {
      const size_t sp = line.find(' ');
      value = line.substr(1, sp - 1);
      id = line.substr(sp + 1);
      if (line[0] == 'b' && value.find_first_not_of("01") == std::string::npos) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%lX", std::stoul(value, nullptr, 2));
        value = hex;
      }
    } else {
      value = line.substr(0, 1);
      id = line.substr(1);
    }
    auto n = names.find(id);
    if (n != names.end()) changes += " " + n->second + "=" + value;
  }
  flush();
  return out;
}
