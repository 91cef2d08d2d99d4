#!/usr/bin/env bash
# Builds the programs and their manual pages in build/ and runs veltro on
# the simulated PC: an AT89C2051 is erased,
# programmed with a generated test pattern, verified and locked. At a
# terminal you answer the prompts (space); otherwise the script does.
# Extra arguments replace the default run's switches.
set -euo pipefail
cd "$(dirname "$0")"
bash tools/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target programs
if [ $# -eq 0 ]; then set -- /E /W /C /G1 /W2; fi
run=(./build/veltro --sim --sim-state="${TMPDIR:-/tmp}/veltro-demo-AT89C2051.bin" "$@")
if [ -t 0 ]; then exec "${run[@]}"; fi
printf '  ' | "${run[@]}"
