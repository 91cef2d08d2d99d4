// The C library's own entry points behind the stand-in's hooks, for the
// calls the stand-in makes itself and for every path it does not own.
#pragma once
#include <sys/types.h>

namespace ppdevsim {

int realopen(const char* path, int flags, mode_t mode = 0);
int realclose(int fd);

}  // namespace ppdevsim
