#!/bin/sh
# Install what is missing, build the release, sanitizer and fuzzing
# configurations and run every test: the fuzz targets for a short time,
# the sanitizer build without the tests labelled slow, the release build
# in full (its CTest summary comes last).
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 4)
"$root/tools/install-deps.sh" || exit 1
status=0
for config in fuzz sanitize release; do
    echo "==== building $config"
    "$root/tools/build.sh" "$config" || { echo "==== $config build FAILED"; exit 1; }
done
cd "$root/build/fuzz" && { ctest -j "$jobs" --output-on-failure || status=1; }
cd "$root/build/sanitize" && { ctest -j "$jobs" -LE slow --output-on-failure || status=1; }
cd "$root/build/release" && { ctest -j "$jobs" --output-on-failure || status=1; }
exit $status
