#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UBSan and runs every test.
# Installs the Debian packages it needs when they are missing (as root).
set -euo pipefail
cd "$(dirname "$0")"
bash tools/deps.sh
cmake -S . -B build-san -G Ninja -DVELTRO_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-san
ctest --test-dir build-san --output-on-failure -j "$(nproc)"
