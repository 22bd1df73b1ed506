#!/bin/sh
# Installs what is missing, builds, and starts the program.
set -eu
cd "$(dirname "$0")/.."
sh scripts/build.sh build
exec ./build/app/vekquilo
