#!/bin/sh
# Install what is missing, build the release, sanitizer, ThreadSanitizer
# and fuzzing configurations and run every test: the fuzz targets for a
# short time, the sanitizer build without the tests labelled slow, the
# tests labelled threaded under ThreadSanitizer (a race fails them), the
# release build in full (its CTest summary comes last).
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 4)
"$root/tools/install-deps.sh" || exit 1
status=0
for config in fuzz sanitize tsan release; do
    echo "==== building $config"
    "$root/tools/build.sh" "$config" || { echo "==== $config build FAILED"; exit 1; }
done
cd "$root/build/fuzz" && { ctest -j "$jobs" --output-on-failure || status=1; }
cd "$root/build/sanitize" && { ctest -j "$jobs" -LE slow --output-on-failure || status=1; }
# ThreadSanitizer's shadow memory clashes with the wide address-space
# randomisation of recent kernels ("unexpected memory mapping"): the run
# goes without randomisation wherever the system allows it.
norandom=""
if setarch "$(uname -m)" -R true 2>/dev/null; then
    norandom="setarch $(uname -m) -R"
fi
cd "$root/build/tsan" && { TSAN_OPTIONS="halt_on_error=1 exitcode=66" $norandom \
    ctest -j "$jobs" -L threaded --output-on-failure || status=1; }
cd "$root/build/release" && { ctest -j "$jobs" --output-on-failure || status=1; }
exit $status
