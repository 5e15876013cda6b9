#!/bin/sh
# bench/parvell/run.sh [BIN_DIR]
# Parvell on 10 MB and 100 MB of the machine's documentation and on 16 MB of
# random bytes: QV size, wall seconds both ways and the program's own
# figures; then the decoder alone against memcpy on the 10 MB text in one run
# (decode_bench). MB is 1048576 bytes, as the program prints it.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
bin=${1:-$root/build/release/bin}
work=$root/bench/out/parvell
mkdir -p "$work"
"$root/bench/torvy/make_inputs.sh" "$work/inputs100" 104857600
"$root/bench/torvy/make_inputs.sh" "$work/inputs10" 10485760
if [ ! -s "$work/random16.bin" ]; then
    # A fixed-seed generator, so every machine gets the same bytes.
    LC_ALL=C awk 'BEGIN { srand(54321); for (i = 0; i < 16777216 / 4; i++) printf "%c%c%c%c", rand()*256, rand()*256, rand()*256, rand()*256 }' \
        > "$work/random16.bin"
fi

now_ns() { date +%s%N; }

echo "processor: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
echo
echo "| input | bytes | QV bytes | compress s | sort clocks | decompress s | decode MB/s (program) | memcpy MB/s (program) | share (program) | exit |"
echo "|---|---|---|---|---|---|---|---|---|---|"
for item in "text 10 MB:$work/inputs10/text.txt" "text 100 MB:$work/inputs100/text.txt" "random 16 MB:$work/random16.bin"; do
    label=${item%%:*}
    src=${item#*:}
    cd "$work"
    cp "$src" sample
    size=$(wc -c < sample)
    t0=$(now_ns)
    code=0
    "$bin/Parvell" sample > compress.log || code=$?
    t1=$(now_ns)
    sort_clocks=$(sed -n 's/^Sort took: \([0-9]*\) clocks/\1/p' compress.log)
    if [ "$code" -ne 0 ]; then
        reason=$(tail -n 1 compress.log)
        echo "| $label | $size | - | $(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.2f", (b - a) / 1e9 }') | ${sort_clocks:--} | - | - | - | - | $code: $reason |"
        continue
    fi
    qv=$(wc -c < sample.QV)
    mv sample sample.orig
    t2=$(now_ns)
    code=0
    "$bin/Parvell" sample.QV > restore.log || code=$?
    t3=$(now_ns)
    cmp -s sample.orig sample || code="differs"
    speed=$(sed -n 's/.*performance: [0-9]* KB\/s or \([0-9]*\) MB\/s/\1/p' restore.log)
    copy=$(sed -n "s/.*'memcpy' performance: \([0-9]*\) MB\/s/\1/p" restore.log)
    share=$(sed -n 's/.*Decompression Ratio: \([0-9]*%\)/\1/p' restore.log)
    awk -v l="$label" -v n="$size" -v q="$qv" -v a="$t0" -v b="$t1" -v s="$sort_clocks" -v c="$t2" -v d="$t3" \
        -v sp="$speed" -v cp="$copy" -v sh="$share" -v e="$code" 'BEGIN {
        printf "| %s | %d | %d | %.2f | %s | %.2f | %s | %s | %s | %s |\n", l, n, q, (b - a) / 1e9, s, (d - c) / 1e9, sp, cp, sh, e }'
    rm -f sample sample.orig sample.QV
done

echo
if [ -x "$bin/parvell_decode_bench" ]; then
    echo "decoder alone against memcpy in one run (memcpy of the same bytes, and of 197 MB as the program copies):"
    echo
    echo "| text | decode_payload MB/s | memcpy same size MB/s | memcpy 197 MB MB/s | share of same size | share of 197 MB |"
    echo "|---|---|---|---|---|---|"
    for t in 10:inputs10 100:inputs100; do
        PARVELL_BENCH_TEXT=$work/${t#*:}/text.txt "$bin/parvell_decode_bench" --benchmark_format=csv 2>/dev/null |
            awk -F, -v label="${t%%:*} MB" '/^"BM_/ { name = $1; gsub(/"/, "", name); sub(/\/.*/, "", name); speed[name] = $6 / 1048576 }
                END { d = speed["BM_DecodePayload"]; s = speed["BM_Memcpy"]; b = speed["BM_Memcpy197"]
                      printf "| %s | %.0f | %.0f | %.0f | %.2fx | %.2fx |\n", label, d, s, b, d / s, d / b }'
    done
else
    echo "(no bin/parvell_decode_bench: install libbenchmark-dev and rebuild)"
fi
