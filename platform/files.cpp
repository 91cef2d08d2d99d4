// File services: the size of a regular file and checked binary streams.
#include "platform/files.h"

#include <sys/stat.h>

#include "platform/breaks.h"

namespace pc {

int64_t filesize(const char* name) {
  servicecheck();
  struct stat st {};
  if (::stat(name, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<int64_t>(st.st_size);
}

binfile::~binfile() {
  if (f_) std::fclose(f_);
}

bool binfile::open(const char* name, openmode mode) {
  servicecheck();
  if (f_) {
    std::fclose(f_);
    f_ = nullptr;
  }
  const char* how = mode == openmode::read ? "rb" : mode == openmode::write ? "wb" : "ab";
  f_ = std::fopen(name, how);
  return f_ != nullptr;
}

int binfile::getbyte() {
  servicecheck();
  if (!f_) return -1;
  int c = std::getc(f_);
  return c == EOF ? -1 : c;
}

bool binfile::putbyte(uint8_t b) {
  servicecheck();
  return f_ && std::putc(b, f_) != EOF;
}

// Buffered bytes may fail only now (a full disk): flush and close are
// both checked, and an earlier write error counts too.
bool binfile::close() {
  servicecheck();
  if (!f_) return false;
  bool ok = std::fflush(f_) == 0;
  ok = std::ferror(f_) == 0 && ok;
  ok = std::fclose(f_) == 0 && ok;
  f_ = nullptr;
  return ok;
}

}  // namespace pc
