#!/bin/sh
# Installs what is missing and builds into the folder given (default: build).
# Further arguments go to CMake's configure step.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
dir=${1:-build}
if [ $# -gt 0 ]; then shift; fi
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$dir" -j "$(nproc)"
