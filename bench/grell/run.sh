#!/bin/sh
# grell at its default and its largest block size against bzip2 -9 and
# xz -9 on the same files: size ratio to the input and MB/s both ways.
#   bench/grell/run.sh [bin dir] [corpus dir]
# Build first with tools/build.sh release.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../../build/release/bin}
corpus=${2:-$here/corpus}
sh "$here/make-corpus.sh" "$corpus" >/dev/null
work=$(mktemp -d "${TMPDIR:-/tmp}/grell-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

now() { date +%s.%N; }

# measure NAME INPUT COMPRESS-CMD DECOMPRESS-CMD ; the commands read $in
# and write $work/c or $work/d.
measure() {
    name=$1 in=$2
    t0=$(now); sh -c "$3" >/dev/null 2>&1; t1=$(now)
    sh -c "$4" >/dev/null 2>&1; t2=$(now)
    cmp -s "$in" "$work/d" || { echo "$name: ROUND TRIP FAILED on $in" >&2; exit 1; }
    awk -v n="$name" -v f="$(basename "$in")" -v s="$(stat -c %s "$in")" -v c="$(stat -c %s "$work/c")" \
        -v a="$t0" -v b="$t1" -v d="$t2" 'BEGIN {
        printf "| %-10s | %-16s | %10d | %6.4f | %8.2f | %8.2f |\n", f, n, c, c / s,
               s / 1048576 / (b - a), s / 1048576 / (d - b) }'
}

grep -m1 'model name' /proc/cpuinfo | sed 's/.*: /processor: /'
echo "| file       | compressor       |      bytes |  ratio | comp MB/s | dec MB/s |"
echo "|------------|------------------|------------|--------|----------|----------|"
for f in text.txt zeros.bin random.bin; do
    in=$corpus/$f
    measure "grell c" "$in" "'$bin/grell' cq '$in' '$work/c'" "'$bin/grell' dq '$work/c' '$work/d'"
    measure "grell cm2047" "$in" "'$bin/grell' cqm2047 '$in' '$work/c'" "'$bin/grell' dq '$work/c' '$work/d'"
    measure "grell cfm2047" "$in" "'$bin/grell' cfqm2047 '$in' '$work/c'" "'$bin/grell' dfq '$work/c' '$work/d'"
    measure "bzip2 -9" "$in" "bzip2 -9 -c '$in' > '$work/c'" "bzip2 -d -c '$work/c' > '$work/d'"
    measure "xz -9" "$in" "xz -9 -c '$in' > '$work/c'" "xz -d -c '$work/c' > '$work/d'"
done
