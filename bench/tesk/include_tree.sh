#!/bin/sh
# bench/tesk/include_tree.sh: tesk c and x of a copy of /usr/include (some
# 8,000 files, most of them small) with the default model, for one binary
# or two (BEFORE and AFTER, e.g. the build of an earlier commit and this
# one). Runs REPS rounds (default 5), the binaries interleaved in each, at
# -t$THREADS (default 4), and prints every run's wall, processor (user +
# system) and system time and their medians; on a busy machine the
# processor times say more. Each binary's extraction is compared with the tree once.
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
echo "processors: $(nproc), files: $(find "$work/include" -xtype f | wc -l), bytes: $(du -sb "$work/include" | cut -f1)"

# "name command wall cpu system" lines; a failed run stops the benchmark
: > "$work/runs"
timed() { # name command tesk args... (in the current folder)
    name=$1 cmd=$2
    shift 2
    /usr/bin/time -f "%e %U %S" -o "$work/time" "$@" >/dev/null 2>"$work/tesk.log" ||
        { echo "$name $cmd failed" >&2; tail -n 5 "$work/tesk.log" >&2; exit 1; }
    awk -v n="$name" -v c="$cmd" '{ printf "%s %s %s %.2f %s\n", n, c, $1, $2 + $3, $3 }' "$work/time" >> "$work/runs"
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
    { k = $1 " " $2; n[k]++; wall[k, n[k]] = $3; cpu[k, n[k]] = $4; sys[k, n[k]] = $5
      printf "%-6s %s wall %7.2f s  cpu %7.2f s  system %6.2f s\n", $1, $2, $3, $4, $5 }
    function median(a, k, c,   i, j, t, v) {
        for (i = 1; i <= c; i++) v[i] = a[k, i]
        for (i = 1; i <= c; i++) for (j = i + 1; j <= c; j++) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
        return c % 2 ? v[(c + 1) / 2] : (v[c / 2] + v[c / 2 + 1]) / 2
    }
    END {
        for (k in n)
            printf "median %s: wall %.2f s, cpu %.2f s, system %.2f s over %d runs\n", k, median(wall, k, n[k]),
                   median(cpu, k, n[k]), median(sys, k, n[k]), n[k] | "sort"
    }' "$work/runs"
