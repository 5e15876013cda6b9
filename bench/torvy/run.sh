#!/bin/sh
# bench/torvy/run.sh [BIN_DIR]
# TORVY against lz4 -1 and zstd -1 on the same files, each in its own
# in-memory benchmark mode (TORVY's report, lz4 -b1, zstd -b1). TORVY prints
# MiB/s; its figures are turned into MB/s (10^6 bytes) as the other two print.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
bin=${1:-$root/build/release/bin}
work=$root/bench/out/inputs
"$here/make_inputs.sh" "$work"

echo "processor: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
echo
echo "| file | codec | ratio % | comp MB/s | decomp MB/s | comp vs lz4 | decomp vs lz4 |"
echo "|---|---|---|---|---|---|---|"
for f in text.txt binary.bin random.bin; do
    path=$work/$f
    size=$(wc -c < "$path")
    # lz4 and zstd rewrite their progress line with carriage returns; the
    # last line that carries both speeds is the result.
    lz4_line=$(lz4 -b1 -i3 "$path" 2>&1 | tr '\r' '\n' | grep 'MB/s ,' | tail -1)
    lz4_size=$(echo "$lz4_line" | sed 's/.*-> *\([0-9]*\).*/\1/')
    lz4_c=$(echo "$lz4_line" | sed 's/.*), *\([0-9.]*\) MB\/s.*/\1/')
    lz4_d=$(echo "$lz4_line" | sed 's/.*, *\([0-9.]*\) MB\/s *$/\1/')
    zstd_line=$(zstd -b1 -i3 -q "$path" 2>&1 | tail -1)
    zstd_size=$(echo "$zstd_line" | awk '{ print $2 }')
    zstd_c=$(echo "$zstd_line" | awk '{ print $4 }')
    zstd_d=$(echo "$zstd_line" | awk '{ print $6 }')
    for block in 4096 65536; do
        line=$("$bin/TORVY" "$path" $block)
        t_size=$(echo "$line" | sed 's/.*-> *\([0-9]*\) .*/\1/')
        t_c=$(echo "$line" | sed 's/.*comp *\([0-9.]*\) MB.*uncomp.*/\1/')
        t_d=$(echo "$line" | sed 's/.*uncomp *\([0-9.]*\) MB.*/\1/')
        awk -v f="$f" -v b="$block" -v n="$size" -v s="$t_size" -v c="$t_c" -v d="$t_d" -v lc="$lz4_c" -v ld="$lz4_d" 'BEGIN {
            c *= 1.048576; d *= 1.048576
            printf "| %s | TORVY [b %dK] | %.1f | %.1f | %.1f | %.2fx | %.2fx |\n", f, b / 1024, s * 100 / n, c, d, c / lc, d / ld }'
    done
    awk -v f="$f" -v n="$size" -v s="$lz4_size" -v c="$lz4_c" -v d="$lz4_d" 'BEGIN {
        printf "| %s | lz4 -1 | %.1f | %.1f | %.1f | 1.00x | 1.00x |\n", f, s * 100 / n, c, d }'
    awk -v f="$f" -v n="$size" -v s="$zstd_size" -v c="$zstd_c" -v d="$zstd_d" -v lc="$lz4_c" -v ld="$lz4_d" 'BEGIN {
        printf "| %s | zstd -1 | %.1f | %.1f | %.1f | %.2fx | %.2fx |\n", f, s * 100 / n, c, d, c / lc, d / ld }'
done
