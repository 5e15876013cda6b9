#!/bin/sh
# bench/parvell/sort_memory.sh [BIN_DIR [BASE_PARVELL]]
# Peak memory and sort time of Parvell's compression on 64 MiB and 384 MiB
# (its largest input) of English-like text, against another build's Parvell
# when BASE_PARVELL is given: maximum resident set size from /usr/bin/time -v,
# the program's own "Sort took" and total clocks, and whether both builds
# wrote the same QV and BB bytes.
#
# The texts: vornax_textgen's text of 201326592 bytes with seeds 1 and 2,
# one after the other for 384 MiB, the first 64 MiB of the first for 64 MiB.
#
# The base build's sort took 16 bytes a position, 6.9 GB on 384 MiB: it
# runs only on the sizes in PARVELL_BASE_SIZES (default "64 384") and only
# while /proc/meminfo shows 18 bytes a text byte and 1 GiB more available.
# The current build needs about 9 bytes a text byte.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
bin=$(cd "${1:-$root/build/release/bin}" && pwd)
base=${2:-}
[ -z "$base" ] || base=$(cd "$(dirname "$base")" && pwd)/$(basename "$base")
base_sizes=${PARVELL_BASE_SIZES:-64 384}
work=$root/bench/out/parvell-sort-memory
mkdir -p "$work"

half() { # half SEED: the generator's 201326592 bytes of that seed
    [ -s "$work/half$1.txt" ] || "$bin/vornax_textgen" 201326592 "$work/half$1.txt" "$1" > /dev/null
}
if [ ! -s "$work/text384.txt" ] || [ ! -s "$work/text64.txt" ]; then
    half 1
    half 2
    cat "$work/half1.txt" "$work/half2.txt" > "$work/text384.txt"
    head -c 67108864 "$work/half1.txt" > "$work/text64.txt"
    rm -f "$work/half1.txt" "$work/half2.txt"
fi

digest() { if [ -f "$1" ]; then sha256sum < "$1" | cut -c1-16; else echo -; fi; }
available_kb() { sed -n 's/^MemAvailable: *\([0-9]*\) kB/\1/p' /proc/meminfo; }

# run LABEL PARVELL SIZE: one compression in its own folder; prints a row.
run() {
    label=$1
    program=$2
    size=$3
    dir=$work/$label-$size
    rm -rf "$dir"
    mkdir -p "$dir"
    cp "$work/text$size.txt" "$dir/text.txt"
    code=0
    (cd "$dir" && /usr/bin/time -v "$program" text.txt > compress.log 2> time.log) || code=$?
    peak=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$dir/time.log")
    wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$dir/time.log")
    sort_clocks=$(sed -n 's/^Sort took: \([0-9]*\) clocks/\1/p' "$dir/compress.log")
    total=$(sed -n 's/^Parvell total time: \([0-9]*\) clocks/\1/p' "$dir/compress.log")
    pointers_mb=$(sed -n 's/^Allocated memory for pointers-to-words in MB: //p' "$dir/compress.log")
    qv=$(digest "$dir/text.txt.QV")
    bb=$(digest "$dir/BB007.txt")
    rm -f "$dir/text.txt" "$dir/text.txt.QV" "$dir/BB007.txt"
    echo "$qv $bb" > "$dir/digests"
    awk -v l="$label" -v s="$size" -v p="$peak" -v m="$pointers_mb" -v c="$sort_clocks" -v t="$total" -v w="$wall" \
        -v q="$qv" -v b="$bb" -v e="$code" 'BEGIN {
        printf "| %s | %s MiB | %.0f | %d | %s | %s | %s | %s | %s | %s |\n", l, s, p / 1024, s + m, c, t, w, q, b, e }'
}

echo "processor: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
echo
echo "| build | text | peak MiB (time -v) | text + pointers MiB (printed) | sort clocks | total clocks | wall | QV sha256 | BB sha256 | exit |"
echo "|---|---|---|---|---|---|---|---|---|---|"
for size in 64 384; do
    if [ -n "$base" ]; then
        case " $base_sizes " in
        *" $size "*)
            need=$((size * 1024 * 18 + 1048576))
            have=$(available_kb)
            if [ "$have" -ge "$need" ]; then
                run base "$base" "$size"
            else
                echo "| base | $size MiB | skipped: $((have / 1024)) MiB available, $((need / 1024)) needed | | | | | | | |"
            fi
            ;;
        esac
    fi
    run current "$bin/Parvell" "$size"
    if [ -s "$work/base-$size/digests" ] && ! cmp -s "$work/base-$size/digests" "$work/current-$size/digests"; then
        echo "the two builds wrote different files for $size MiB" >&2
        exit 1
    fi
done
