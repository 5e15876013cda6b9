#!/bin/sh
# bench/tesk/include_tree.sh: tesk c and x of a copy of /usr/include (some
# 8,000 files, most of them small) with the default model, for one binary
# or two (BEFORE and AFTER, e.g. the build of an earlier commit and this
# one). Runs REPS rounds (default 5), the binaries interleaved in each, at
# -t$THREADS (default 4), and prints every wall time and the medians. Each
# binary's extraction is compared with the tree once.
# TESK_BIN (or AFTER) picks the binary (default: the release build);
# BENCH_DIR keeps the copy of the tree between runs.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
after=${AFTER:-${TESK_BIN:-}}
if [ -z "$after" ]; then
    "$root/tools/build.sh" release >/dev/null
    after=$root/build/release/bin/tesk
fi
before=${BEFORE:-}
reps=${REPS:-5}
threads=${THREADS:-4}
work=${BENCH_DIR:-$(mktemp -d "${TMPDIR:-/tmp}/tesk-include-XXXXXX")}
mkdir -p "$work"
if [ ! -d "$work/include" ]; then
    cp -r /usr/include "$work/include"
    # links copied as links; those that lead nowhere from the copy go
    find "$work/include" -xtype l -delete
fi
grep -m1 'model name' /proc/cpuinfo
echo "processors: $(nproc), files: $(find "$work/include" -type f | wc -l), bytes: $(du -sb "$work/include" | cut -f1)"

# "name command wall" lines; a failed run stops the benchmark
: > "$work/runs"
timed() { # name command tesk args... (in the current folder)
    name=$1 cmd=$2
    shift 2
    /usr/bin/time -f "%e" -o "$work/time" "$@" >/dev/null 2>"$work/tesk.log" ||
        { echo "$name $cmd failed" >&2; tail -n 5 "$work/tesk.log" >&2; exit 1; }
    echo "$name $cmd $(cat "$work/time")" >> "$work/runs"
}
round() { # name binary
    rm -f "$work/arc.tesk"
    (cd "$work" && timed "$1" c "$2" -t"$threads" -r c arc include)
    rm -rf "$work/out" && mkdir "$work/out"
    (cd "$work/out" && timed "$1" x "$2" -t"$threads" x ../arc)
}
for r in $(seq 1 "$reps"); do
    [ -z "$before" ] || round before "$before"
    round after "$after"
done
# each binary's own archive of the tree, extracted, against the tree: every
# file and every link to a file comes back as that file (links to folders
# are not followed)
digests() { (cd "$1" && find . -xtype f -print0 | sort -z | xargs -0 sha256sum); }
check() { # name binary
    rm -f "$work/arc.tesk" && rm -rf "$work/out" && mkdir "$work/out"
    (cd "$work" && "$2" -t"$threads" -r c arc include >/dev/null 2>&1 && cd out && "$2" -t"$threads" x ../arc >/dev/null 2>&1) &&
        [ "$(digests "$work/include")" = "$(digests "$work/out/include")" ] ||
        { echo "$1: x did not restore the tree" >&2; exit 1; }
}
[ -z "$before" ] || check before "$before"
check after "$after"
awk '
    { k = $1 " " $2; n[k]++; v[k, n[k]] = $3; printf "%-6s %s %7.2f s\n", $1, $2, $3 }
    END {
        for (k in n) {
            c = n[k]
            for (i = 1; i <= c; i++) w[i] = v[k, i]
            for (i = 1; i <= c; i++) for (j = i + 1; j <= c; j++) if (w[j] < w[i]) { t = w[i]; w[i] = w[j]; w[j] = t }
            printf "median %-6s %s: %.2f s over %d runs\n", substr(k, 1, index(k, " ") - 1), substr(k, index(k, " ") + 1), c % 2 ? w[(c + 1) / 2] : (w[c / 2] + w[c / 2 + 1]) / 2, c
        }
    }' "$work/runs" | sort
