// The VCD writer: changes only, one time stamp per distinct time.
#include "sim/trace.h"

#include "sim/outfile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace sim {

// Signal changes become VCD text, each written only when it differs from the state kept for its
// signal. After open, changes gather in memory while add still takes declarations; begin writes
// the header, copies the gathered text behind it and sends later changes straight to the file. One
// last time serves all signals.
vcdtrace::~vcdtrace() { close(); }

bool vcdtrace::open(const std::string& path, std::string& err) {
  close();
  file_ = std::fopen(path.c_str(), "w");
  if (!file_) {
    err = "cannot write trace " + path + ": " + std::strerror(errno);
    return false;
  }
  f_ = open_memstream(&early_, &earlylen_);
  if (!f_) {
    err = std::string("cannot keep the trace in memory: ") + std::strerror(errno);
    std::fclose(file_);
    file_ = nullptr;
    return false;
  }
  path_ = path;
  sigs_.clear();
  last_ = 0;
  begun_ = false;
  return true;
}

int vcdtrace::add(const std::string& scope, const std::string& name, int width) {
  // Identifier codes from the printable range '!'..'~'.
  std::string code;
  // Base 94 without a zero digit, lowest digit first, so no two signals share a code: signal 93
  // gets ~, 94 gets !! and 95 gets "!.
  for (size_t n = sigs_.size();; n = n / 94 - 1) {
    code += static_cast<char>('!' + n % 94);
    if (n < 94) break;
  }
  sigs_.push_back({scope, name, code, width});
  return static_cast<int>(sigs_.size() - 1);
}

void vcdtrace::begin() {
  // Closing the memory stream settles early_ and earlylen_, so it must come before they are read
  // below.
  std::fclose(f_);
  f_ = file_;
  std::fprintf(f_, "$timescale 1 ns $end\n");
  std::string scope;
  for (const signal& s : sigs_) {
    if (s.scope != scope) {
      if (!scope.empty()) std::fprintf(f_, "$upscope $end\n");
      scope = s.scope;
      std::fprintf(f_, "$scope module %s $end\n", scope.c_str());
    }
    if (s.width == 0)
      std::fprintf(f_, "$var real 64 %s %s $end\n", s.code.c_str(), s.name.c_str());
    else
      std::fprintf(f_, "$var wire %d %s %s $end\n", s.width, s.code.c_str(), s.name.c_str());
  }
  if (!scope.empty()) std::fprintf(f_, "$upscope $end\n");
  std::fprintf(f_, "$enddefinitions $end\n#0\n");
  std::fwrite(early_, 1, earlylen_, f_);
  std::free(early_);
  early_ = nullptr;
  earlylen_ = 0;
  begun_ = true;
}

void vcdtrace::stamp(uint64_t t) {
  if (t < last_) t = last_;   // changes never go back in time
  // The header writes #0 and last_ starts at 0, so changes at time 0 add no stamp of their own.
  if (t != last_) {
    std::fprintf(f_, "#%llu\n", static_cast<unsigned long long>(t));
    last_ = t;
  }
}

void vcdtrace::set(int id, uint64_t t, uint32_t value) {
  signal& s = sigs_[id];
  if (s.known && !s.z && s.value == value) return;
  s.known = true;
  s.z = false;
  s.value = value;
  stamp(t);
  if (s.width == 1) {
    std::fprintf(f_, "%c%s\n", value ? '1' : '0', s.code.c_str());
    return;
  }
  // Room for 32 digits and the end mark, so width may be 32 at most; value 5 in width 4 gives
  // 0101.
  char bits[33];
  for (int i = 0; i < s.width; ++i) bits[i] = (value >> (s.width - 1 - i)) & 1 ? '1' : '0';
  bits[s.width] = 0;
  std::fprintf(f_, "b%s %s\n", bits, s.code.c_str());
}

void vcdtrace::setz(int id, uint64_t t) {
  signal& s = sigs_[id];
  if (s.known && s.z) return;
  s.known = true;
  s.z = true;
  stamp(t);
  if (s.width == 1)
    std::fprintf(f_, "z%s\n", s.code.c_str());
  else
    std::fprintf(f_, "bz %s\n", s.code.c_str());
}

void vcdtrace::setreal(int id, uint64_t t, double value) {
  signal& s = sigs_[id];
  if (s.known && s.real == value) return;
  s.known = true;
  s.real = value;
  stamp(t);
  std::fprintf(f_, "r%g %s\n", value, s.code.c_str());
}

bool vcdtrace::close() {
  if (!f_) return true;
  // A trace closed before begin still gets its header and the changes held in memory, and early_
  // is freed.
  if (!begun_) begin();
  const bool ok = closechecked(f_, path_, "trace");
  f_ = file_ = nullptr;
  return ok;
}

}  // namespace sim
