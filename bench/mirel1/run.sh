#!/bin/sh
# mirel1 options 0, 5 and 9 against xz -9, zstd -19 --long and bzip2 -9
# on the same files: size ratio, MB/s both ways and peak memory.
#   bench/mirel1/run.sh [bin dir] [corpus dir]
# Build first with tools/build.sh release. The text corpus is grell's.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../../build/release/bin}
corpus=${2:-$here/corpus}
sh "$here/../grell/make-corpus.sh" "$corpus" >/dev/null
sh "$here/make-binary-corpus.sh" "$corpus" >/dev/null
work=$(mktemp -d "${TMPDIR:-/tmp}/mirel1-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

# timed CMD: runs it under /usr/bin/time -v, leaves seconds and peak KB.
timed() {
    /usr/bin/time -v sh -c "$1" > /dev/null 2> "$work/time"
    secs=$(awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, t, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + t[i]; print s }' "$work/time")
    peak=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time")
}

measure() {
    name=$1 in=$2
    timed "$3"; csecs=$secs; cpeak=$peak
    timed "$4"; dsecs=$secs; dpeak=$peak
    cmp -s "$in" "$work/d" || { echo "$name: ROUND TRIP FAILED on $in" >&2; exit 1; }
    awk -v n="$name" -v f="$(basename "$in")" -v s="$(stat -c %s "$in")" -v c="$(stat -c %s "$work/c")" \
        -v a="$csecs" -v b="$dsecs" -v p="$cpeak" -v q="$dpeak" 'BEGIN {
        printf "| %-10s | %-17s | %10d | %6.4f | %8.2f | %8.2f | %8.0f | %8.0f |\n", f, n, c, c / s,
               s / 1048576 / a, s / 1048576 / b, p / 1024, q / 1024 }'
}

grep -m1 'model name' /proc/cpuinfo | sed 's/.*: /processor: /'
echo "| file       | compressor        |      bytes |  ratio | comp MB/s | dec MB/s | comp MB peak | dec MB peak |"
echo "|------------|-------------------|------------|--------|----------|----------|----------|----------|"
for f in text.txt binary.bin; do
    in=$corpus/$f
    for option in 0 5 9; do
        measure "mirel1 $option" "$in" "'$bin/mirel1' $option '$in' '$work/c'" "'$bin/mirel1' d '$work/c' '$work/d'"
    done
    measure "xz -9" "$in" "xz -9 -c '$in' > '$work/c'" "xz -d -c '$work/c' > '$work/d'"
    measure "zstd -19 --long" "$in" "zstd -q -19 --long -c '$in' > '$work/c'" "zstd -q -d --long -c '$work/c' > '$work/d'"
    measure "bzip2 -9" "$in" "bzip2 -9 -c '$in' > '$work/c'" "bzip2 -d -c '$work/c' > '$work/d'"
done
