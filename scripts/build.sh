#!/bin/sh
# Configures a build folder and builds one target in it.
# Usage: scripts/build.sh FOLDER TARGET [CMake options]; TARGET "all" builds
# everything the configuration holds.
set -eu
cd "$(dirname "$0")/.."
dir=$1
target=$2
shift 2
# A folder that another user left (root, say) cannot be built in; CMake
# would only say that a file cannot be written.
if [ -e "$dir" ]; then
    foreign=$(find "$dir" ! -writable -print -quit)
    if [ -n "$foreign" ]; then
        owner=$(stat -c %U "$foreign")
        by="as $owner"
        [ "$owner" = root ] || by="as $owner or root"
        echo "$foreign belongs to $owner, so $(id -un) cannot build in $dir: remove $dir $by, then try again." >&2
        exit 1
    fi
fi
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$dir" --target "$target" -j "$(nproc)"
