#!/bin/sh
# Speed of the tesk archive-format library alone, one thread, on 10 MB of
# text: stored blocks, the coder without a model and with the level-1 model,
# compressing and extracting; SHA-1 against sha1sum on the same file.
# Usage: bench/tesk-format/run.sh   (after tools/install-deps.sh)
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-$root/build/release}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j 8 --target tesk_format_bench >/dev/null
work=$(mktemp -d "${TMPDIR:-/tmp}/tesk-format-XXXXXX")
trap 'rm -rf "$work"' EXIT

# 10 MB of text made here, the same bytes on every machine: numbered lines
# of words drawn by a fixed linear congruential generator.
awk 'BEGIN {
    split("the of and to in is was that for on with as by at from this archive block segment model context hash predictor coder stream byte bits data file text compress", w, " ")
    n = length(w); x = 12345; size = 0
    while (size < 10485760) {
        line = ""
        for (k = 0; k < 12; k++) { x = (x * 1103515245 + 12345) % 2147483648; line = line w[int(x / 65536) % n + 1] " " }
        line = NR_LINE++ ": " line
        print line; size += length(line) + 1
    }
}' | head -c 10485760 > "$work/text"

echo "Processor: $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //')"
"$build/bin/tesk_format_bench" "$work/text"

# sha1sum: best of five.
best=""
for i in 1 2 3 4 5; do
    t0=$(date +%s.%N); sha1sum "$work/text" > "$work/sum"; t1=$(date +%s.%N)
    best=$(awk -v b="$best" -v t="$(awk -v a="$t0" -v z="$t1" 'BEGIN{print z-a}')" 'BEGIN{ if (b == "" || t < b) print t; else print b }')
done
awk -v s="$(wc -c < "$work/text")" -v t="$best" -v d="$(cut -c1-40 "$work/sum")" 'BEGIN { printf "sha1sum %.1f MB/s  %s\n", s / 1048576 / t, d }'
