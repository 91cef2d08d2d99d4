// Reading back what a simulated run leaves: report, state file, .meta.
#include "simcheck.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace e2e {

// Turns what a simulated run leaves on disk into values the tests can compare, and drives a
// complete session for them. A run starts with args(), which points the simulator at the fixture's
// directory and report file. simple() plays the session, and report(), lockline() and
// tracechanges() then read the results. Missing data comes back as a marker value, so a check on
// it fails instead of passing by accident.
bool exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

std::string simreport::get(const std::string& key) const {
  auto it = values.find(key);
  return it == values.end() ? std::string("<missing>") : it->second;
}

// A missing key gives -1, so a check for 0 fails when the report was never written. Text that is
// no number gives 0.
long simreport::num(const std::string& key) const {
  auto it = values.find(key);
  return it == values.end() ? -1 : std::strtol(it->second.c_str(), nullptr, 10);
}

simreport readreport(const std::string& path) {
  simreport r;
  r.text = readfile(path);
  std::istringstream in(r.text);
  std::string line;
  while (std::getline(in, line)) {
    // The prefixes are tested before the '=' split, so a message that contains '=' never becomes a
    // value.
    if (line.rfind("error:", 0) == 0) {
      r.errors.push_back(line);
    } else if (line.rfind("warning:", 0) == 0) {
      r.warnings.push_back(line);
    } else if (auto eq = line.find('='); eq != std::string::npos) {
      // Splits at the first '=' only: "a=b=c" stores "b=c" under "a". A repeated key keeps its
      // last value.
      r.values[line.substr(0, eq)] = line.substr(eq + 1);
    }
  }
  return r;
}

std::string pattern(std::size_t n, unsigned seed) {
  std::string s(n, '\0');
  unsigned x = seed * 2654435761u + 12345u;
  for (std::size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    // Takes bits 16 to 23, as the low bits of such a generator repeat after short periods.
    s[i] = char(x >> 16);
  }
  return s;
}

std::vector<std::string> simrun::args(const std::string& chip, const std::vector<std::string>& dos,
                                      const std::vector<std::string>& machine) const {
  std::vector<std::string> a = simoptions(dir);
  a.push_back("--sim-chip=" + chip);
  a.push_back("--sim-report=" + reportfile());
  a.insert(a.end(), machine.begin(), machine.end());
  a.insert(a.end(), dos.begin(), dos.end());
  return a;
}

std::string simrun::lockline() const {
  std::istringstream in(readfile(meta()));
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("lock=", 0) == 0) return line;
  return "<no lock line>";
}

void simrun::expectclean() const {
  simreport r = report();
  EXPECT_EQ(r.num("errors"), 0) << r.text;
  EXPECT_EQ(r.get("ucc"), "0") << r.text;
  EXPECT_EQ(r.get("upp"), "off") << r.text;
}

int simrun::simple(const std::vector<std::string>& a, const std::string& answer) {
  // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
  ptyrun p(program, a);
  EXPECT_TRUE(p.waitfor("Insert IC and press space ...")) << p.text();
  p.send(" ");
  if (!answer.empty()) {
    EXPECT_TRUE(p.waitfor("(O)verwrite (A)ppend (T)erminate ? ")) << p.text();
    p.send(answer);
  }
  EXPECT_TRUE(p.waitfor(ready)) << p.text();
  p.send(" ");
  int code = p.finish();
  last = p.text();
  return code;
}

linechanges tracechanges(const std::string& vcd, const std::string& name) {
  std::istringstream in(vcd);
  std::string line, id;
  linechanges c;
  long long now = 0;
  bool body = false;
  while (std::getline(in, line)) {
    if (!body) {
      std::istringstream w(line);
      std::string var, kind, width, ident, label;
      // Only the first match sets id, so a later $var with the same label is ignored.
      if (w >> var >> kind >> width >> ident >> label && var == "$var" && width == "1" &&
          label == name && id.empty())
        id = ident;
      if (line.find("$enddefinitions") != std::string::npos) body = true;
      continue;
    }
    if (line.empty()) continue;
    if (line[0] == '#') {
      // A time line applies to the value lines below it: "#500" then "1!" adds 500 to both lists
      // for id "!", while "0!" adds it to all only.
      now = std::stoll(line.substr(1));
    } else if ((line[0] == '0' || line[0] == '1') && line.substr(1) == id) {
      c.all.push_back(now);
      if (line[0] == '1') c.rises.push_back(now);
    }
  }
  return c;
}

}  // namespace e2e
