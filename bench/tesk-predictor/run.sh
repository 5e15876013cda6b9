#!/bin/sh
# Speed of the tesk predictor: per coded bit (Google Benchmark), and whole
# files of 10 MB of text and of binary compressed and extracted under the
# three level headers with the reference forms and with generated code, with
# bzip2 -9 and xz -9 on the same files for scale.
# Usage: bench/tesk-predictor/run.sh   (after tools/install-deps.sh)
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-$root/build/release}
[ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j 8 --target tesk_predictor_bench tesk_compress_bench >/dev/null
bin="$build/bin"
work=$(mktemp -d "${TMPDIR:-/tmp}/tesk-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

# 10 MB of text from the system's headers and documents, 10 MB of its
# shared libraries: the same bytes on every run on one machine.
find /usr/include -type f -name '*.h' | sort | xargs cat 2>/dev/null | head -c 10485760 > "$work/text" || true
find /usr/lib/x86_64-linux-gnu -maxdepth 1 -type f -name '*.so*' | sort | xargs cat 2>/dev/null | head -c 10485760 > "$work/binary" || true

echo "Processor: $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //')"
"$bin/tesk_predictor_bench" --benchmark_counters_tabular=true
"$bin/tesk_compress_bench" "$work/text" "$work/binary"

now() { date +%s.%N; }
printf '%-14s %-9s %12s %12s %13s %13s\n' file tool bytes compressed "compress MB/s" "extract MB/s"
for f in text binary; do
    size=$(wc -c < "$work/$f")
    for tool in "bzip2 -9" "xz -9"; do
        set -- $tool
        t0=$(now); $1 $2 -c "$work/$f" > "$work/$f.packed"; t1=$(now)
        $1 -d -c "$work/$f.packed" > "$work/$f.unpacked"; t2=$(now)
        cmp -s "$work/$f" "$work/$f.unpacked" || { echo "$tool round trip failed" >&2; exit 1; }
        packed=$(wc -c < "$work/$f.packed")
        awk -v f="$f" -v tool="$1" -v s="$size" -v p="$packed" -v t0="$t0" -v t1="$t1" -v t2="$t2" 'BEGIN {
            printf "%-14s %-9s %12d %12d %13.3f %13.3f\n", f, tool, s, p, s / 1048576 / (t1 - t0), s / 1048576 / (t2 - t1) }'
    done
done
