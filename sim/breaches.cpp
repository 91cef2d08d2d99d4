// The breach log.
#include "sim/breaches.h"

#include <cstdarg>
#include <cstdio>

namespace sim {

void breachlog::clear() {
  errors_ = 0;
  warnings_ = 0;
  lines_.clear();
}

void breachlog::add(bool error, uint64_t t, const char* fmt, va_list ap) {
  (error ? errors_ : warnings_)++;
  // The count has already risen here, so a 1001st breach still shows in the totals but not in
  // lines().
  if (lines_.size() >= cap) return;
  char text[256];
  // Longer text is cut to 255 characters plus the terminator.
  std::vsnprintf(text, sizeof text, fmt, ap);
  lines_.push_back({error, t, text});
}

void breachlog::error(uint64_t t, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  add(true, t, fmt, ap);
  va_end(ap);
}

void breachlog::warning(uint64_t t, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  add(false, t, fmt, ap);
  va_end(ap);
}

breachlog& breaches() {
  // Constructed on the first call; every caller shares this one log and its counts.
  static breachlog log;
  return log;
}

}  // namespace sim
