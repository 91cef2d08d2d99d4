// File services: the size of a regular file and checked binary streams
// that never leave a file half-written in place of the old one.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <tuple>

#include "platform/breaks.h"

namespace pc {

int64_t filesize(const char* name) {
  servicecheck();
  struct stat st {};
  if (::stat(name, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<int64_t>(st.st_size);
}

bool fileexists(const char* name) {
  servicecheck();
  struct stat st {};
  return ::stat(name, &st) == 0;
}

bool isfolder(const char* name) {
  servicecheck();
  struct stat st {};
  return ::stat(name, &st) == 0 && S_ISDIR(st.st_mode);
}

binfile::~binfile() { abandon(); }

// A regular file, or a name not yet taken, is written to NAME.XXXXXX in
// the same folder (through a link: beside the file it points at), made
// exclusively so that no link planted there is followed. Anything else (a
// pipe, a device) and a folder that takes no new file are written in
// place as before.
bool binfile::openanew(const char* name) {
  struct stat st {};
  const bool exists = ::stat(name, &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) return false;
  std::string target = name;
  if (exists) {
    char real[PATH_MAX];
    if (!::realpath(name, real)) return false;
    target = real;
  } else {
    struct stat lst {};
    if (::lstat(name, &lst) == 0) return false;  // a link to nothing
  }
  std::string temp = target + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  mode_t mode = st.st_mode & 07777;
  if (!exists) {
    mode = ::umask(0);
    ::umask(mode);
    mode = 0666 & ~mode;
  }
  ::fchmod(fd, mode);
  if (exists && (st.st_uid != ::geteuid() || st.st_gid != ::getegid()))
    std::ignore = ::fchown(fd, st.st_uid, st.st_gid);  // as far as the rights go
  f_ = ::fdopen(fd, "wb");
  if (!f_) {
    ::close(fd);
    ::unlink(temp.c_str());
    return false;
  }
  target_ = target;
  temp_ = temp;
  return true;
}

// No name and a folder open nothing, as on DOS: a folder would read as an
// empty file, and no name would write a hidden file beside the others.
bool binfile::open(const char* name, openmode mode) {
  servicecheck();
  abandon();
  struct stat st {};
  if (!*name || (::stat(name, &st) == 0 && S_ISDIR(st.st_mode))) return false;
  if (mode == openmode::write && openanew(name)) return true;
  const char* how = mode == openmode::read ? "rb" : mode == openmode::write ? "wb" : "ab";
  f_ = std::fopen(name, how);
  if (f_ && mode == openmode::append) {
    struct stat st {};
    if (::fstat(::fileno(f_), &st) == 0 && S_ISREG(st.st_mode)) {
      oldlength_ = st.st_size;
      target_ = name;
    }
  }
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

// The new file or the appended bytes are given up: the old file stays.
// The stream is closed first, so that no buffered byte goes out after the
// cut.
void binfile::abandon() {
  if (f_) {
    std::fclose(f_);
    f_ = nullptr;
    if (oldlength_ >= 0) std::ignore = ::truncate(target_.c_str(), oldlength_);
  }
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
  target_.clear();
  oldlength_ = -1;
}

// Buffered bytes may fail only now (a full disk): flush, the sync of a new
// file and the close are all checked, and an earlier write error counts
// too. Only a whole new file takes the old one's name.
bool binfile::close() {
  servicecheck();
  if (!f_) return false;
  bool ok = std::fflush(f_) == 0;
  ok = std::ferror(f_) == 0 && ok;
  if (ok && !temp_.empty()) ok = ::fsync(::fileno(f_)) == 0;
  if (!ok) {
    abandon();
    return false;
  }
  std::FILE* f = f_;
  f_ = nullptr;
  ok = std::fclose(f) == 0;
  if (ok && !temp_.empty()) ok = std::rename(temp_.c_str(), target_.c_str()) == 0;
  if (ok) temp_.clear();
  if (!ok && oldlength_ >= 0) std::ignore = ::truncate(target_.c_str(), oldlength_);
  abandon();
  return ok;
}

std::string readtext(binfile& f, std::size_t most) {
  std::string text;
  for (int b; text.size() <= most && (b = f.getbyte()) >= 0;) text.push_back(static_cast<char>(b));
  f.close();
  return text;
}

}  // namespace pc
