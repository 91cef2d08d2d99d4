#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks for building and testing:
# cmake, ninja, g++, GoogleTest, libsrecord with pkg-config (HEX and
# S-record files), objcopy (independent HEX fixtures for the tests), scdoc
# (the manual pages), groff (their check), dpkg-shlibdeps with file (the
# Debian package's dependencies), lintian (the package's check) and setcap
# (libcap2-bin: a test gives a program a file capability).
# Needs root only when something is missing.
set -euo pipefail
missing=()
command -v cmake >/dev/null || missing+=(cmake)
command -v ninja >/dev/null || missing+=(ninja-build)
command -v g++ >/dev/null || missing+=(g++)
[ -f /usr/include/gtest/gtest.h ] || missing+=(libgtest-dev)
[ -f /usr/include/srecord/memory.h ] || missing+=(libsrecord-dev)
# libsrecord's headers use boost's shared_ptr; its static library needs libgcrypt
[ -f /usr/include/boost/shared_ptr.hpp ] || missing+=(libboost-dev)
[ -f /usr/include/gcrypt.h ] || missing+=(libgcrypt20-dev)
command -v pkg-config >/dev/null || missing+=(pkg-config)
command -v objcopy >/dev/null || missing+=(binutils)
command -v scdoc >/dev/null || missing+=(scdoc)
command -v groff >/dev/null || missing+=(groff-base)
command -v dpkg-shlibdeps >/dev/null || missing+=(dpkg-dev)
command -v file >/dev/null || missing+=(file)
[ -f /usr/include/ncursesw/curses.h ] || missing+=(libncurses-dev)
command -v tmux >/dev/null || missing+=(tmux)
# setcap, for the test that a file capability is dropped
[ -x /sbin/setcap ] || command -v setcap >/dev/null || missing+=(libcap2-bin)
command -v lintian >/dev/null || missing+=(lintian)
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "need root to install ${missing[*]} (apt-get)" >&2
    exit 1
  fi
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi
