#!/bin/sh
# Peak resident memory and wall time of grell's compression, slow and fast
# mode, one block per file, for one build against another (for instance the
# build before a change). Every stream must be the same in both builds and
# both modes; the script stops if one differs.
#   bench/grell/memory.sh [bin dir] [other bin dir] [corpus dir] [sizes in MiB]
# Default sizes 32 and 256. The other build is optional. Inputs, built in
# the corpus dir:
#   binary-N.bin  N MiB of the machine's own executables and libraries
#   sparse-N.bin  N MiB of zeros with one byte set every 4 MiB: rotations
#                 that agree for megabytes, the rotation sort's hard case
# Needs /usr/bin/time (Debian: time). A block takes up to six times its size
# in the fast mode: mind the memory before large sizes.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../../build/release/bin}
other=${2:-}
corpus=${3:-$here/corpus}
sizes=${4:-32 256}
mkdir -p "$corpus"
work=$(mktemp -d "${TMPDIR:-/tmp}/grell-memory-XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 1' INT TERM HUP

for mb in $sizes; do
    f=$corpus/binary-$mb.bin
    [ -s "$f" ] || find /usr/bin /usr/lib/x86_64-linux-gnu -maxdepth 1 -type f -size +100k 2>/dev/null |
        LC_ALL=C sort | xargs cat 2>/dev/null | head -c $((mb * 1048576)) > "$f"
    f=$corpus/sparse-$mb.bin
    [ -s "$f" ] || python3 -c "
import sys
b = bytearray($mb << 20)
for k in range(0, len(b), 4 << 20): b[k + 12345] = 7
open('$f', 'wb').write(b)"
done

# run LABEL GRELL WORD INPUT: one compression, its peak and its time.
run() {
    /usr/bin/time -f '%M %e' -o "$work/t" "$2" "$3" "$4" "$work/c" >/dev/null
    sum=$(sha256sum "$work/c" | cut -c1-16)
    read -r kb secs < "$work/t"
    printf '| %-16s | %-8s | %-6s | %9d | %8.2f | %s |\n' "$(basename "$4")" "$1" \
        "$(case $3 in *f*) echo fast;; *) echo slow;; esac)" $((kb / 1024)) "$secs" "$sum"
    echo "$sum" >> "$work/sums-$(basename "$4")"
}

grep -m1 'model name' /proc/cpuinfo | sed 's/.*: /processor: /'
echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "| input            | build    | mode   | peak MiB | wall s   | stream           |"
echo "|------------------|----------|--------|----------|----------|------------------|"
for mb in $sizes; do
    for f in "$corpus/binary-$mb.bin" "$corpus/sparse-$mb.bin"; do
        for word in cqm$mb cfqm$mb; do
            run this "$bin/grell" "$word" "$f"
            [ -z "$other" ] || run other "$other/grell" "$word" "$f"
        done
        [ "$(sort -u "$work/sums-$(basename "$f")" | wc -l)" -eq 1 ] ||
            { echo "streams differ on $f" >&2; exit 1; }
    done
done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
