#!/bin/sh
# bench/tesk/threads.sh: how tesk's compression scales with job threads:
# -m4 -b1 on 8 MB of text (8 blocks) at -t1 and -t8, REPS runs of each
# (default 3, interleaved), with wall, user and system time, minor faults
# and the load average of the machine before each run. Prints every run
# and the medians, and the ratio of the median wall times -t1 / -t8.
# TESK_BIN picks the binary (default: the release build); BENCH_DIR keeps
# the corpus between runs.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
if [ -z "${TESK_BIN:-}" ]; then
    "$root/tools/build.sh" release >/dev/null
fi
tesk=${TESK_BIN:-$root/build/release/bin/tesk}
reps=${REPS:-3}
work=${BENCH_DIR:-$(mktemp -d "${TMPDIR:-/tmp}/tesk-threads-XXXXXX")}
mkdir -p "$work"
if [ ! -f "$work/text8.txt" ]; then
    [ -d "$work/corpus/text" ] || TEXT_BYTES=8100000 BINARY_BYTES=1 sh "$root/bench/tesk/make_corpus.sh" "$work/corpus" >/dev/null
    cat "$work"/corpus/text/* | head -c 8000000 > "$work/text8.txt"
fi
grep -m1 'model name' /proc/cpuinfo
echo "processors: $(nproc)"
: > "$work/runs"
for r in $(seq 1 "$reps"); do
    for t in 1 8; do
        rm -f "$work/arc.tesk"
        load=$(cut -d' ' -f1 /proc/loadavg)
        (cd "$work" && /usr/bin/time -f "%e %U %S %R" -o "$work/time" "$tesk" -m4 -b1 -t$t c arc text8.txt \
            >/dev/null 2>"$work/tesk.log") || { echo "tesk -t$t failed" >&2; tail -n 5 "$work/tesk.log" >&2; exit 1; }
        echo "t$t $(cat "$work/time") $load" >> "$work/runs"
    done
done
awk '
    { n[$1]++; wall[$1, n[$1]] = $2; user[$1, n[$1]] = $3; sys[$1, n[$1]] = $4; flt[$1, n[$1]] = $5
      printf "-%s wall %6.2f s  user %6.2f s  sys %5.2f s  minor faults %7d  load %s\n", $1, $2, $3, $4, $5, $6 }
    function median(a, k, c,   i, j, t, v) {
        for (i = 1; i <= c; i++) v[i] = a[k, i]
        for (i = 1; i <= c; i++) for (j = i + 1; j <= c; j++) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
        return c % 2 ? v[(c + 1) / 2] : (v[c / 2] + v[c / 2 + 1]) / 2
    }
    END {
        for (k in n) {
            mw[k] = median(wall, k, n[k])
            printf "median -%s: wall %.2f s, user %.2f s, sys %.2f s\n", k, mw[k], median(user, k, n[k]), median(sys, k, n[k])
        }
        printf "-t1 / -t8 wall: %.2fx\n", mw["t1"] / mw["t8"]
    }' "$work/runs"
