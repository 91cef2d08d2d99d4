// The rule breaches a run records: errors (a real chip would fail or be
// harmed) and warnings (outside the data sheet's window, usually
// forgiven), each with its time. Counted without limit, kept up to a cap.
#pragma once
#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

namespace sim {

struct breach {
  bool error;
  uint64_t t;          // ns
  std::string text;
};

class breachlog {
 public:
  static constexpr size_t cap = 1000;

  void clear();
  // printf-style text; the arguments are formatted only when kept.
  void error(uint64_t t, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
  void warning(uint64_t t, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

  unsigned errors() const { return errors_; }
  unsigned warnings() const { return warnings_; }
  const std::vector<breach>& lines() const { return lines_; }

 private:
  void add(bool error, uint64_t t, const char* fmt, va_list ap);

  unsigned errors_ = 0;
  unsigned warnings_ = 0;
  std::vector<breach> lines_;
};

breachlog& breaches();   // the machine's log

}  // namespace sim
