// DOS file services: directory lookup of a normal file's size and binary
// streams for reading, writing and appending. Every write and the close
// are checked; each call is a service call for the break handler.
#pragma once
#include <cstdint>
#include <cstdio>

namespace pc {

// Size of the normal (regular) file name, or -1 when there is none.
int64_t filesize(const char* name);

enum class openmode { read, write, append };

class binfile {
 public:
  binfile() = default;
  binfile(const binfile&) = delete;
  binfile& operator=(const binfile&) = delete;
  ~binfile();
  bool open(const char* name, openmode mode);
  bool isopen() const { return f_ != nullptr; }
  int getbyte();                // next byte, or -1 at the end or on error
  bool putbyte(uint8_t b);      // false on a write error
  bool close();                 // false when the close reports an error
 private:
  std::FILE* f_ = nullptr;
};

}  // namespace pc
