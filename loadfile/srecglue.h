// What libsrecord needs to be used safely from a program that must power
// its socket off on every path: a quit handler that throws instead of
// ending the process, and in-memory files the library opens by name.
#pragma once
#include <cstdarg>
#include <string>
#include <vector>

#include <srecord/input/file.h>
#include <srecord/output/file.h>
#include <srecord/quit.h>

// The Debian package ships no header for the S-record classes; these are
// their factories as the library exports them.
namespace srecord {
class input_file_motorola : public input_file {
 public:
  static input_file::pointer create(const std::string& file_name);
};
class output_file_motorola : public output_file {
 public:
  static output::pointer create(const std::string& file_name);
};
}  // namespace srecord

namespace lf {

// Thrown by keeper::exit, with the message the library gave.
struct libraryfault {
  std::string message;
};

// Keeps every message (warnings too) and throws on a fatal one.
class keeper : public srecord::quit {
 public:
  std::vector<std::string> messages;
  void message_v(const char* fmt, va_list ap) override;
  [[noreturn]] void exit(int) override;
};

// An anonymous file in memory (memfd) and the name the library opens it by.
class memfile {
 public:
  memfile();
  ~memfile();
  memfile(const memfile&) = delete;
  memfile& operator=(const memfile&) = delete;
  // False when the file or its name (under /proc) cannot be had.
  bool ready(std::string& why) const;
  const std::string& name() const { return name_; }
  bool put(const std::string& text);
  bool get(std::string& text) const;
 private:
  int fd_ = -1;
  std::string name_;
};

}  // namespace lf

#include <srecord/memory.h>
#include "loadfile/loadfile.h"

namespace lf {

// Fills mem from a HEX or S-record text, strictly (see readimage).
bool loadmemory(format fmt, const std::string& text, srecord::memory& mem, fault& err);

}  // namespace lf
