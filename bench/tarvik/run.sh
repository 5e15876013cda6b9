#!/bin/sh
# tarvik8 against tar | zstd and tar | pigz on one generated tree of mixed
# files (about 300 MB): archive and restore, each restored tree compared
# byte for byte with the original; then tarvik's own in-memory benchmark.
#
#   bench/tarvik/run.sh [bin dir]      default: builds the release build
#   RUNS=5 bench/tarvik/run.sh         best of 5 instead of 3
#
# Every timed step starts from the same warmed page cache: the tree, or the
# archive, is read once just before it.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
if [ $# -ge 1 ]; then
    bin=$(cd "$1" && pwd)
else
    "$root/tools/build.sh" release >/dev/null
    bin="$root/build/release/bin"
fi
runs=${RUNS:-3}
work=$(mktemp -d "${TMPDIR:-/tmp}/tarvik-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

g++ -O2 -std=c++20 "$root/bench/tarvik/make_tree.cpp" -o make_tree
./make_tree tree
tree_bytes=$(find tree -type f -printf '%s\n' | awk '{ s += $1 } END { print s }')
files=$(find tree -type f | wc -l)

. "$root/bench/tarvik/timed_runs.sh"

# Best wall-clock seconds of $runs runs of a command, each after prepare.
best() {
    timed_runs "$runs" "$1" "$2" | sort -n | head -n 1
}

warm_tree="tar cf - tree > /dev/null"
restore_prep() { echo "rm -rf out && mkdir -p out/tree && cat '$1' > /dev/null"; }

# name, archive command, archive file, restore command
measure() {
    a=$(best "$warm_tree" "$2")
    r=$(best "$(restore_prep "$3")" "$4")
    diff -r tree out/tree > /dev/null || { echo "$1: restored tree differs" >&2; exit 1; }
    size=$(stat -c %s "$3")
    printf '%s\t%s\t%s\t%s\n' "$1" "$a" "$r" "$size" >> results
}

T="$bin/tarvik8"
: > results
measure "tarvik8 -T8 -L1" "cd tree && '$T' -rfT8L1 '*' ../t1.tq >/dev/null 2>&1" t1.tq "'$T' -dT8 t1.tq out/tree >/dev/null 2>&1"
measure "tarvik8 -T8 -L3" "cd tree && '$T' -rfT8L3 '*' ../t3.tq >/dev/null 2>&1" t3.tq "'$T' -dT8 t3.tq out/tree >/dev/null 2>&1"
measure "tar | zstd -1 -T8" "tar cf - -C tree . | zstd -1 -T8 -q -f -o z1.tar.zst" z1.tar.zst "zstd -d -q -c z1.tar.zst | tar xf - -C out/tree"
measure "tar | zstd -3 -T8" "tar cf - -C tree . | zstd -3 -T8 -q -f -o z3.tar.zst" z3.tar.zst "zstd -d -q -c z3.tar.zst | tar xf - -C out/tree"
measure "tar | pigz -1 -p8" "tar cf - -C tree . | pigz -1 -p8 > g1.tar.gz" g1.tar.gz "pigz -d -c g1.tar.gz | tar xf - -C out/tree"

cpu=$(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //')
echo "Machine: $cpu, $(nproc) cores; tree: $files files, $tree_bytes bytes; best of $runs runs"
echo
echo "| tool | archive s | archive MB/s | restore s | restore MB/s | archive bytes | size ratio |"
echo "|---|---:|---:|---:|---:|---:|---:|"
awk -F'\t' -v total="$tree_bytes" '{
    printf "| %s | %.3f | %.1f | %.3f | %.1f | %d | %.4f |\n",
           $1, $2, total / 1048576 / $2, $3, total / 1048576 / $3, $4, $4 / total }' results
echo
echo "(MB = 1,048,576 bytes; size ratio = archive bytes / tree bytes)"

# tarvik's own RAM-to-RAM figures on a sample of the compressible kinds. (Its
# decompression figure adds up the workers' speeds: a worker whose slice is
# stored incompressible data copies it at memory speed and would swamp the
# sum, so the sample leaves the packed files out.)
cat tree/text/book0.txt tree/logs/service0.log tree/tables/table0.bin \
    tree/text/book1.txt tree/logs/service1.log tree/tables/table1.bin > sample.bin
for level in 1 3; do
    for threads in 1 8; do
        echo
        echo "tarvik8 -mL${level}T${threads} (sample of $(stat -c %s sample.bin) bytes):"
        "$T" "-mL${level}T${threads}" sample.bin 2>&1 >/dev/null | grep -v '^$'
    done
done
