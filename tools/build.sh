#!/bin/sh
# tools/build.sh CONFIG   where CONFIG is release, sanitize or fuzz.
# Configures and builds into build/CONFIG.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
config=${1:-release}
jobs=$(nproc 2>/dev/null || echo 4)
case "$config" in
    release)  cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=Release >/dev/null ;;
    sanitize) cmake -S "$root" -B "$root/build/sanitize" -DCMAKE_BUILD_TYPE=Release -DSUITE_SANITIZE=ON >/dev/null ;;
    fuzz)     CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$root/build/fuzz" -DCMAKE_BUILD_TYPE=Release -DSUITE_FUZZ=ON >/dev/null ;;
    *) echo "usage: tools/build.sh release|sanitize|fuzz" >&2; exit 2 ;;
esac
cmake --build "$root/build/$config" -j "$jobs"
