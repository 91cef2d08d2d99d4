// The C library calls the stand-in answers for the paths and descriptors
// it owns: open, openat, close, ioctl, stat, lstat and fopen (the /proc
// files are read through it). Everything else goes on to the C library.
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "tests/ppdev/standin/driver.h"
#include "tests/ppdev/standin/real.h"

namespace ppdevsim {

namespace {

template <typename F>
F next(F& cache, const char* name) {
  // RTLD_NEXT searches the objects after this one; a default lookup could give back the hook
  // itself, and the call would recurse without end.
  if (!cache) cache = reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
  return cache;
}

using openfn = int (*)(const char*, int, ...);
using openatfn = int (*)(int, const char*, int, ...);
using closefn = int (*)(int);
using ioctlfn = int (*)(int, unsigned long, ...);
using statfn = int (*)(const char*, struct stat*);
using stat64fn = int (*)(const char*, struct stat64*);
using fopenfn = FILE* (*)(const char*, const char*);

openfn nextopen, nextopen64;
openatfn nextopenat, nextopenat64;
closefn nextclose;
ioctlfn nextioctl;
statfn nextstat, nextlstat;
stat64fn nextstat64, nextlstat64;
fopenfn nextfopen, nextfopen64;

// The mode is passed only when the flags ask for a file to be made, so it is not read otherwise.
// O_TMPFILE contains the O_DIRECTORY bit, hence the comparison with the whole value: a plain open
// with O_DIRECTORY would otherwise count as one with a mode.
mode_t modearg(int flags, va_list ap) {
  return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(ap, mode_t) : 0;
}

// Converts the answer of statowned, so that both struct layouts agree. Fields other than the three
// copied are zero; on failure st is left untouched.
int stat64of(ownedpath p, struct stat64* st) {
  struct stat s;
  if (statowned(p, &s) != 0) return -1;
  *st = {};
  st->st_mode = s.st_mode;
  st->st_nlink = s.st_nlink;
  st->st_rdev = s.st_rdev;
  return 0;
}

// The stat family: an owned path is answered here, any other goes on.
template <typename St, typename F>
int statvia(const char* path, St* st, int (*own)(ownedpath, St*), F& cache, const char* name) {
  const ownedpath p = owned(path);
  // An owned path gets the same answer from stat and lstat; own differs only with the struct to
  // fill.
  if (p.kind != pathkind::none) return own(p, st);
  return next(cache, name)(path, st);
}

// Read-only or not at all: "w" and "r+" fail with EACCES before anything is opened, "re" adds
// O_CLOEXEC. A device is opened first and then refused with EINVAL, so of the owned paths only the
// /proc text gets a FILE.
FILE* fopenowned(ownedpath p, const char* mode) {
  if (std::strchr(mode, 'w') || std::strchr(mode, 'a') || std::strchr(mode, '+')) {
    errno = EACCES;
    return nullptr;
  }
  const int fd = openowned(p, O_RDONLY | (std::strchr(mode, 'e') ? O_CLOEXEC : 0));
  if (fd < 0) return nullptr;
  if (isdevice(fd)) {
    closedevice(fd);
    errno = EINVAL;
    return nullptr;
  }
  return fdopen(fd, "r");
}

}  // namespace

int realopen(const char* path, int flags, mode_t mode) {
  return next(nextopen, "open")(path, flags, mode);
}

int realclose(int fd) { return next(nextclose, "close")(fd); }

}  // namespace ppdevsim

using namespace ppdevsim;

extern "C" {

__attribute__((visibility("default"))) int open(const char* path, int flags, ...) {
  va_list ap;
  va_start(ap, flags);
  const mode_t mode = modearg(flags, ap);
  va_end(ap);
  const ownedpath p = owned(path);
  if (p.kind != pathkind::none) return openowned(p, flags);
  return next(nextopen, "open")(path, flags, mode);
}

__attribute__((visibility("default"))) int open64(const char* path, int flags, ...) {
  va_list ap;
  va_start(ap, flags);
  const mode_t mode = modearg(flags, ap);
  va_end(ap);
  const ownedpath p = owned(path);
  if (p.kind != pathkind::none) return openowned(p, flags);
  return next(nextopen64, "open64")(path, flags, mode);
}

__attribute__((visibility("default"))) int openat(int dirfd, const char* path, int flags, ...) {
  va_list ap;
  va_start(ap, flags);
  const mode_t mode = modearg(flags, ap);
  va_end(ap);
  // Only an absolute path is tested, as a relative one depends on dirfd; the default ownedpath has
  // kind none and sends it on.
  const ownedpath p = path[0] == '/' ? owned(path) : ownedpath{};
  if (p.kind != pathkind::none) return openowned(p, flags);
  return next(nextopenat, "openat")(dirfd, path, flags, mode);
}

__attribute__((visibility("default"))) int openat64(int dirfd, const char* path, int flags, ...) {
  va_list ap;
  va_start(ap, flags);
  const mode_t mode = modearg(flags, ap);
  va_end(ap);
  const ownedpath p = path[0] == '/' ? owned(path) : ownedpath{};
  if (p.kind != pathkind::none) return openowned(p, flags);
  return next(nextopenat64, "openat64")(dirfd, path, flags, mode);
}

__attribute__((visibility("default"))) int close(int fd) {
  if (isdevice(fd)) return closedevice(fd);
  return next(nextclose, "close")(fd);
}

__attribute__((visibility("default"))) int ioctl(int fd, unsigned long request, ...) noexcept {
  va_list ap;
  va_start(ap, request);
  void* arg = va_arg(ap, void*);
  va_end(ap);
  if (isdevice(fd)) return ioctldevice(fd, request, arg);
  return next(nextioctl, "ioctl")(fd, request, arg);
}

__attribute__((visibility("default"))) int stat(const char* path, struct stat* st) noexcept {
  return statvia(path, st, statowned, nextstat, "stat");
}

__attribute__((visibility("default"))) int lstat(const char* path, struct stat* st) noexcept {
  return statvia(path, st, statowned, nextlstat, "lstat");
}

__attribute__((visibility("default"))) int stat64(const char* path, struct stat64* st) noexcept {
  return statvia(path, st, stat64of, nextstat64, "stat64");
}

__attribute__((visibility("default"))) int lstat64(const char* path, struct stat64* st) noexcept {
  return statvia(path, st, stat64of, nextlstat64, "lstat64");
}

__attribute__((visibility("default"))) FILE* fopen(const char* path, const char* mode) {
  const ownedpath p = owned(path);
  if (p.kind != pathkind::none) return fopenowned(p, mode);
  return next(nextfopen, "fopen")(path, mode);
}

__attribute__((visibility("default"))) FILE* fopen64(const char* path, const char* mode) {
  const ownedpath p = owned(path);
  if (p.kind != pathkind::none) return fopenowned(p, mode);
  return next(nextfopen64, "fopen64")(path, mode);
}

}  // extern "C"
