#!/bin/sh
# Installs what is missing, builds, and runs every test headless.
# Arguments: the build folder (default: build), then options for CMake.
set -eu
cd "$(dirname "$0")/.."
dir=${1:-build}
sh scripts/install-deps.sh test
sh scripts/build.sh "$@"
QT_QPA_PLATFORM=offscreen ctest --test-dir "$dir" --output-on-failure -j "$(nproc)"
