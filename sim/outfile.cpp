// Closing the simulator's output files with every error seen.
#include "sim/outfile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sim {

// Takes over f, which is closed on every path.
bool closechecked(std::FILE* f, const std::string& path, const char* what) {
  struct stat st {};
  // Asked while the descriptor is still open; a device or pipe must not be unlinked.
  const bool regular = ::fstat(::fileno(f), &st) == 0 && S_ISREG(st.st_mode);
  bool ok = std::fflush(f) == 0 && std::ferror(f) == 0;
  // Saved before fclose can change errno.
  int err = errno;
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok) return true;
  // An earlier write's error flag may come without an errno.
  if (err == 0) err = EIO;
  std::fprintf(stderr, "simulator: cannot write %s %s: %s\n", what, path.c_str(),
               std::strerror(err));
  if (regular) ::unlink(path.c_str());
  return false;
}

}  // namespace sim
