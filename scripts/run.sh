#!/bin/sh
# Installs what is missing, builds the program, and starts it.
set -eu
cd "$(dirname "$0")/.."
script=scripts/run.sh
sh scripts/install-deps.sh run "sh $script"
. scripts/as-owner.sh
# Only the program is built. A new folder is configured without the tests,
# which need more than running does; one that has them keeps them.
set --
[ -f build/CMakeCache.txt ] || set -- -DBUILD_TESTING=OFF
sh scripts/build.sh build vekquilo "$@"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
    echo "Built build/app/vekquilo, but there is no display here to start it on (DISPLAY is not set)." >&2
    echo "Start it from a desktop session: ./build/app/vekquilo" >&2
    exit 1
fi
exec ./build/app/vekquilo
