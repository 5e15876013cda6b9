#!/bin/sh
# bench/pendro/run.sh [BIN_DIR]
# pendro against gzip -1 and lz4 -1, file to file on the same inputs: output
# size and MB/s (10^6 bytes of original data per second) both ways, each the
# best wall time of three runs.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
bin=${1:-$root/build/release/bin}
work=$root/bench/out/inputs
scratch=$root/bench/out/pendro
"$root/bench/torvy/make_inputs.sh" "$work"
mkdir -p "$scratch"

now_ns() { date +%s%N; }

# best_of3 COMMAND...: prints the shortest wall time in nanoseconds.
best_of3() {
    best=
    for run in 1 2 3; do
        t0=$(now_ns)
        "$@" > /dev/null
        t1=$(now_ns)
        t=$((t1 - t0))
        if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
    done
    echo "$best"
}

row() { # file codec original packed comp_ns decomp_ns
    awk -v f="$1" -v c="$2" -v n="$3" -v s="$4" -v tc="$5" -v td="$6" 'BEGIN {
        printf "| %s | %s | %d | %.1f | %.1f | %.1f |\n", f, c, s, s * 100 / n, n / (tc / 1e9) / 1e6, n / (td / 1e9) / 1e6 }'
}

echo "processor: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
echo
echo "| file | codec | output bytes | ratio % | comp MB/s | decomp MB/s |"
echo "|---|---|---|---|---|---|"
for f in text.txt binary.bin random.bin; do
    in=$work/$f
    n=$(wc -c < "$in")
    out=$scratch/$f

    tc=$(best_of3 "$bin/pendro" c "$in" "$out.pd")
    td=$(best_of3 "$bin/pendro" d "$out.pd" "$out.back")
    cmp "$in" "$out.back"
    row "$f" pendro "$n" "$(wc -c < "$out.pd")" "$tc" "$td"

    tc=$(best_of3 sh -c "gzip -1 -c '$in' > '$out.gz'")
    td=$(best_of3 sh -c "gzip -d -c '$out.gz' > '$out.back'")
    row "$f" "gzip -1" "$n" "$(wc -c < "$out.gz")" "$tc" "$td"

    tc=$(best_of3 sh -c "lz4 -1 -q -f -c '$in' > '$out.lz4'")
    td=$(best_of3 sh -c "lz4 -d -q -f -c '$out.lz4' > '$out.back'")
    row "$f" "lz4 -1" "$n" "$(wc -c < "$out.lz4")" "$tc" "$td"
done
rm -f "$scratch"/*.back
