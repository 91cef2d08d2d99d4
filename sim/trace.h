// A VCD trace (timescale 1 ns) of the board lines and socket pins: the
// signals are declared first, then each change is written with its time.
// Changes before the header is written (a chip not yet in its socket may
// still declare pins) wait in memory. Viewable in GTKWave or PulseView.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace sim {

class vcdtrace {
 public:
  vcdtrace() = default;
  vcdtrace(const vcdtrace&) = delete;
  vcdtrace& operator=(const vcdtrace&) = delete;
  ~vcdtrace();

  bool open(const std::string& path, std::string& err);
  bool on() const { return f_ != nullptr; }

  // Declarations, before begin(). width 0 declares a real.
  int add(const std::string& scope, const std::string& name, int width);
  void begin();                               // header written, then the changes so far
  bool begun() const { return begun_; }

  void set(int id, uint64_t t, uint32_t value);
  void setz(int id, uint64_t t);              // not driven
  void setreal(int id, uint64_t t, double value);
  // False, with a message on standard error and a regular file removed,
  // when the trace could not be written whole.
  bool close();

 private:
  struct signal {
    std::string scope, name, code;
    int width;
    bool known = false;
    bool z = false;
    uint32_t value = 0;
    double real = 0;
  };
  void stamp(uint64_t t);

  std::string path_;
  std::FILE* file_ = nullptr;   // the trace file
  std::FILE* f_ = nullptr;      // where changes go: memory before begin(), then file_
  char* early_ = nullptr;
  size_t earlylen_ = 0;
  std::vector<signal> sigs_;
  uint64_t last_ = 0;
  bool begun_ = false;
};

}  // namespace sim
