#!/bin/sh
# Restoring many small files: 10,000 files of 100 to 1,100 bytes in 100
# folders, archived once with -r; then the median wall-clock seconds of
# tarvik8 -d into an empty folder and of tarvik8 -df over the tree restored
# before, each restored tree compared byte for byte with the original.
#
#   bench/tarvik/small_files.sh [bin dir ...]   default: builds the release build
#   RUNS=9 bench/tarvik/small_files.sh A B      median of 9 instead of 7
#
# Given several bin dirs (a base build and a new one), every build restores
# the same archive, made by the first.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
if [ $# -eq 0 ]; then
    "$root/tools/build.sh" release >/dev/null
    set -- "$root/build/release/bin"
fi
runs=${RUNS:-7}
bins=""
for bin in "$@"; do
    bins="$bins $(cd "$bin" && pwd)"
done
work=$(mktemp -d "${TMPDIR:-/tmp}/tarvik-small-XXXXXX")
trap 'rm -rf "$work"' EXIT

# The same bytes on every machine: a small generator in awk.
awk -v root="$work/tree" 'BEGIN {
    s = 12345
    for (d = 0; d < 100; d++) {
        dir = sprintf("%s/d%02d", root, d)
        system("mkdir -p " dir)
        for (f = 0; f < 100; f++) {
            s = (s * 1103515245 + 12345) % 2147483648
            n = 100 + s % 1001
            line = sprintf("folder %d file %d seed %d ", d, f, s)
            text = ""
            while (length(text) < n)
                text = text line
            printf "%s", substr(text, 1, n) > sprintf("%s/f%03d.txt", dir, f)
            close(sprintf("%s/f%03d.txt", dir, f))
        }
    }
}'
first=$(echo "$bins" | awk '{ print $1 }')
(cd "$work/tree" && "$first/tarvik8" -r '*' ../small.tq >/dev/null 2>&1)

. "$root/bench/tarvik/timed_runs.sh"

# Median seconds of $runs runs of a command, each after prepare.
median() {
    timed_runs "$runs" "$1" "$2" | sort -n | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'
}

cd "$work"
echo "10,000 files in 100 folders ($(stat -c %s small.tq) bytes archived); median of $runs runs, seconds"
echo
echo "| build | -d into an empty folder | -df over the restored tree |"
echo "|---|---:|---:|"
for bin in $bins; do
    T="$bin/tarvik8"
    d=$(median "rm -rf out && mkdir out && cat small.tq > /dev/null" "'$T' -d small.tq out >/dev/null 2>&1")
    diff -r tree out > /dev/null || { echo "$bin: restored tree differs" >&2; exit 1; }
    df=$(median "cat small.tq > /dev/null" "'$T' -df small.tq out >/dev/null 2>&1")
    diff -r tree out > /dev/null || { echo "$bin: tree restored over the old one differs" >&2; exit 1; }
    echo "| $bin | $d | $df |"
done
