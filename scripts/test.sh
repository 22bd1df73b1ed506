#!/bin/sh
# Installs what is missing, builds with the tests, and runs every test headless.
# Arguments: the build folder (default: build), then options for CMake.
set -eu
cd "$(dirname "$0")/.."
script=scripts/test.sh
sh scripts/install-deps.sh test "sh $script${*:+ $*}"
. scripts/as-owner.sh
dir=${1:-build}
if [ $# -gt 0 ]; then shift; fi
# The tests are turned on whatever the folder's cache held. Should the
# options turn them off again, no test runs, and that is a failure.
sh scripts/build.sh "$dir" all -DBUILD_TESTING=ON "$@"
QT_QPA_PLATFORM=offscreen ctest --test-dir "$dir" --output-on-failure --no-tests=error -j "$(nproc)"
