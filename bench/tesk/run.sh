#!/bin/sh
# bench/tesk/run.sh: tesk -m1..-m4 at -t1 and -t8 against bzip2 -9, xz -9,
# xz -9 -T0, zstd -19 --long and brotli -q 11 on the same corpus (text and
# binary, see make_corpus.sh), in one run. Prints one table per corpus:
# output size, its ratio to each peer's, and MB/s (1 MB = 1048576 bytes)
# of compression; tesk's archives are also extracted and compared.
# Needs: tools/install-deps.sh, plus brotli (apt-get install brotli).
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
if [ -z "${TESK_BIN:-}" ]; then
    "$root/tools/build.sh" release >/dev/null
fi
tesk=${TESK_BIN:-$root/build/release/bin/tesk}
work=${BENCH_DIR:-$(mktemp -d "${TMPDIR:-/tmp}/tesk-bench-XXXXXX")}
mkdir -p "$work"
[ -d "$work/corpus/text" ] || sh "$root/bench/tesk/make_corpus.sh" "$work/corpus"
grep -m1 'model name' /proc/cpuinfo
echo "processors: $(nproc)"

now() { date +%s.%N; }
# A tesk run that fails stops the benchmark with the exit status and the
# end of what the run said.
failed() {
    echo "$1: exit status $?" >&2
    tail -n 5 "$work/tesk.log" >&2
    exit 1
}

for kind in text binary; do
    src="$work/corpus/$kind"
    bytes=$(cat "$src"/* | wc -c)
    tar -C "$work/corpus" -cf "$work/$kind.tar" "$kind"
    results="$work/$kind.results"
    : > "$results"
    run_peer() { # name, command reading the tar on stdin
        name=$1; shift
        t0=$(now)
        "$@" < "$work/$kind.tar" > "$work/peer.out"
        t1=$(now)
        echo "$name $(wc -c < "$work/peer.out") $t0 $t1" >> "$results"
    }
    run_peer "bzip2-9" bzip2 -9 -c
    run_peer "xz-9" xz -9 -c -T1
    run_peer "xz-9-T0" xz -9 -c -T0
    run_peer "zstd-19-long" zstd -19 --long -q -c
    if command -v brotli >/dev/null; then run_peer "brotli-q11" brotli -q 11 -c; fi
    for m in 1 2 3 4; do
        for t in 1 8; do
            rm -rf "$work/arc.tesk" "$work/out"
            t0=$(now)
            (cd "$work/corpus" && "$tesk" -m$m -t$t c "$work/arc" "$kind/*" >/dev/null 2>"$work/tesk.log") \
                || failed "tesk -m$m -t$t c"
            t1=$(now)
            mkdir "$work/out"
            (cd "$work/out" && "$tesk" -t8 x "$work/arc" >/dev/null 2>"$work/tesk.log") || failed "tesk -t8 x"
            diff -r "$src" "$work/out/$kind" >/dev/null || { echo "tesk -m$m -t$t: restored files differ" >&2; exit 1; }
            echo "tesk-m$m-t$t $(wc -c < "$work/arc.tesk") $t0 $t1" >> "$results"
        done
        # the same single stream the peers get: blocks of -b16 (-m1, -m2) or
        # one block (-m3, -m4) instead of one block per file
        rm -f "$work/tar.tesk"
        t0=$(now)
        (cd "$work" && "$tesk" -m$m -t8 c tar "$kind.tar" >/dev/null 2>"$work/tesk.log") \
            || failed "tesk -m$m -t8 c tar"
        t1=$(now)
        echo "tesk-m$m-t8-tar $(wc -c < "$work/tar.tesk") $t0 $t1" >> "$results"
    done
    echo
    echo "== $kind: $bytes bytes"
    awk -v bytes="$bytes" '
        { name[NR] = $1; size[NR] = $2; secs[NR] = $4 - $3; if ($1 ~ /^tesk/) tesk[NR] = 1; else peer[NR] = 1 }
        END {
            printf "%-16s %12s %8s", "program", "bytes", "MB/s"
            for (j = 1; j <= NR; j++) if (peer[j]) printf " %12s", "/" name[j]
            printf "\n"
            for (i = 1; i <= NR; i++) {
                printf "%-16s %12d %8.2f", name[i], size[i], bytes / 1048576 / secs[i]
                if (tesk[i]) for (j = 1; j <= NR; j++) if (peer[j]) printf " %12.3f", size[i] / size[j]
                printf "\n"
            }
        }' "$results"
done
