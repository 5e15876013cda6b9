#!/bin/sh
# tools/build.sh CONFIG   where CONFIG is release, sanitize, fuzz or tsan.
# Configures and builds into build/CONFIG; tsan builds only the programs
# and the tests labelled threaded.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
config=${1:-release}
jobs=$(nproc 2>/dev/null || echo 4)
case "$config" in
    release)  cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=Release >/dev/null ;;
    sanitize) cmake -S "$root" -B "$root/build/sanitize" -DCMAKE_BUILD_TYPE=Release -DSUITE_SANITIZE=ON >/dev/null ;;
    tsan)     cmake -S "$root" -B "$root/build/tsan" -DCMAKE_BUILD_TYPE=Release -DSUITE_TSAN=ON >/dev/null ;;
    fuzz)     CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$root/build/fuzz" -DCMAKE_BUILD_TYPE=Release -DSUITE_FUZZ=ON >/dev/null ;;
    *) echo "usage: tools/build.sh release|sanitize|fuzz|tsan" >&2; exit 2 ;;
esac
if [ "$config" = tsan ]; then
    cmake --build "$root/build/$config" -j "$jobs" --target suite_threaded
else
    cmake --build "$root/build/$config" -j "$jobs"
fi
