// What libsrecord needs to be used safely from a program that must power
// its socket off on every path: a quit handler that throws instead of
// ending the process, and in-memory files and pipes the library opens by
// name.
#pragma once
#include <cstdarg>
#include <string>
#include <thread>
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
 private:
  int fd_ = -1;
  std::string name_;
};

// A pipe that the library writes its records into by name, drained into
// text by a thread of its own. Unlike a file it has no size limit
// (RLIMIT_FSIZE) and no disk to fill: the library's writer ends the
// process on any write error, and here it can meet none.
class pipesink {
 public:
  pipesink();
  ~pipesink();
  pipesink(const pipesink&) = delete;
  pipesink& operator=(const pipesink&) = delete;
  bool ready(std::string& why) const;
  const std::string& name() const { return name_; }
  // Once the library has closed the name: everything it wrote.
  std::string take();
 private:
  int readfd_ = -1;
  int writefd_ = -1;
  std::string name_;
  std::string text_;
  std::thread drain_;
};

}  // namespace lf

#include <srecord/memory.h>
#include "loadfile/loadfile.h"

namespace lf {

// Fills mem from a HEX or S-record text, strictly (see readimage).
bool loadmemory(format fmt, const std::string& text, srecord::memory& mem, fault& err);

}  // namespace lf
