// File services: the size of a regular file and checked binary streams
// that never leave a file half-written in place of the old one.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

namespace {

std::string folderof(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The kernel's protected-symlinks rule, whether or not it is switched on:
// a link in a sticky folder that others may write to (/tmp) is followed
// only when it is the user's own or the folder owner's. Every link of the
// chain at the name is looked at; a link to nothing is never written
// through. Empty when the name may be written, else why not.
std::string linkrefusal(const char* name) {
  std::string at = name;
  for (int hops = 0; hops < 40; hops++) {
    struct stat lst {};
    if (::lstat(at.c_str(), &lst) != 0)
      return hops > 0 && errno == ENOENT ? "a symbolic link to nothing: no file is made through it" : "";
    if (!S_ISLNK(lst.st_mode)) return "";
    const std::string folder = folderof(at);
    struct stat dst {};
    if (::stat(folder.c_str(), &dst) != 0) return "";
    const bool shared = (dst.st_mode & S_ISVTX) && (dst.st_mode & S_IWOTH);
    if (shared && lst.st_uid != ::geteuid() && lst.st_uid != dst.st_uid)
      return "a symbolic link of another user in a shared sticky folder (" + at +
             "): not followed";
    char to[PATH_MAX];
    const ssize_t n = ::readlink(at.c_str(), to, sizeof to - 1);
    if (n < 0) return "";
    to[n] = '\0';
    at = to[0] == '/' ? std::string(to) : folder + "/" + to;
  }
  return "";
}

}  // namespace

// A regular file, or a name not yet taken, is written to NAME.XXXXXX in
// the same folder (through a link: beside the file it points at), made
// exclusively so that no link planted there is followed. A pipe or a
// device is written in place. An old file is never written in place: when
// no new file can be made beside it, the file opens but its first write
// fails, and the old file stays as it was.
bool binfile::openanew(const char* name) {
  if (const std::string why = linkrefusal(name); !why.empty()) {
    fileproblem(name, why);
    return false;
  }
  struct stat st {};
  const bool exists = ::stat(name, &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) {
    f_ = std::fopen(name, "wb");
    return f_ != nullptr;
  }
  std::string target = name;
  if (exists) {
    char real[PATH_MAX];
    if (!::realpath(name, real)) return false;
    target = real;
  }
  std::string temp = target + ".XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0 && exists) {
    const int err = errno;
    if (::access(name, W_OK) != 0) return false;  // not the user's to write
    fileproblem(name, std::string("no new file can be made beside it (") + std::strerror(err) +
                     "): the old file is kept");
    unwritable_ = true;
    return true;
  }
  if (fd < 0) {
    // A name too long for the new file's suffix: made exclusively in
    // place, and removed again when it is not written whole.
    fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    temp.clear();
    made_ = name;
  }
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
    ::unlink(temp.empty() ? name : temp.c_str());
    made_.clear();
    return false;
  }
  if (!temp.empty()) {
    target_ = target;
    temp_ = temp;
  }
  return true;
}

// No name and a folder open nothing, as on DOS: a folder would read as an
// empty file, and no name would write a hidden file beside the others.
bool binfile::open(const char* name, openmode mode) {
  servicecheck();
  abandon();
  struct stat st {};
  if (!*name || (::stat(name, &st) == 0 && S_ISDIR(st.st_mode))) return false;
  if (mode == openmode::write) return openanew(name);
  if (mode == openmode::append) {
    if (const std::string why = linkrefusal(name); !why.empty()) {
      fileproblem(name, why);
      return false;
    }
  }
  f_ = std::fopen(name, mode == openmode::read ? "rb" : "ab");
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
  if (!made_.empty()) ::unlink(made_.c_str());
  temp_.clear();
  made_.clear();
  target_.clear();
  oldlength_ = -1;
  unwritable_ = false;
}

// Buffered bytes may fail only now (a full disk): flush, the sync of a new
// file and the close are all checked, and an earlier write error counts
// too. Only a whole new file takes the old one's name.
bool binfile::close() {
  servicecheck();
  if (!f_) {
    abandon();
    return false;
  }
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
  if (ok) {
    temp_.clear();
    made_.clear();
  }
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
