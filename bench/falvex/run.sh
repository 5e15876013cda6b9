#!/bin/sh
# Falvex levels 1-3 against lz4 -1, lz4 -9, zstd -1 and zstd -3 on the same
# two corpora in one run, all in memory and on one thread, in chunks of the
# archiver's default 512 KiB:
#   - text: tens of MB of the machine's documentation (/usr/share/doc),
#   - binary: tens of MB of its shared libraries.
#
#   bench/falvex/run.sh [BUILD_DIR] [WORK_DIR]
#
# BUILD_DIR holds bin/falvex_bench (default build/release); the corpora are
# made once in WORK_DIR (default /tmp/falvex-bench). MB/s are 10^6 bytes a
# second, as lz4 and zstd print them. RUNS=3 repeats every measurement three
# times, ours and the peers' in turn, and keeps the best of each: on a busy
# machine that evens out who ran in a quiet moment.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/release}
work=${2:-/tmp/falvex-bench}
size=$((40 * 1000 * 1000))
mkdir -p "$work"

make_corpus() { # name, then a command listing files
    out=$work/$1
    [ -s "$out" ] && return
    : > "$out.tmp"
    eval "$2" | while read -r f; do
        [ "$(stat -c %s "$out.tmp")" -ge "$size" ] && break
        case "$f" in
            *.gz) zcat -- "$f" >> "$out.tmp" 2>/dev/null || true ;;
            *) cat -- "$f" >> "$out.tmp" ;;
        esac
    done
    head -c "$size" "$out.tmp" > "$out" && rm -f "$out.tmp"
}
make_corpus text "find /usr/share/doc -type f \\( -name '*.gz' -o -name 'copyright' -o -name '*.txt' -o -name 'README*' \\) | sort"
make_corpus binary "find /usr/lib/x86_64-linux-gnu -maxdepth 2 -type f -name '*.so*' | sort"

runs=${RUNS:-1}
peers=$work/peers.txt
: > "$peers"
rm -f "$work"/falvex-*.json
run=1
while [ "$run" -le "$runs" ]; do
    for f in text binary; do
        for l in 1 9; do echo "lz4 -$l $f $(lz4 -b$l -B524288 "$work/$f" 2>&1 | tr '\r' '\n' | grep -E 'MB/s.*MB/s' | tail -1)" >> "$peers"; done
        for l in 1 3; do echo "zstd -$l $f $(zstd -b$l -B524288 "$work/$f" 2>&1 | tr '\r' '\n' | grep -E 'MB/s.*MB/s' | tail -1)" >> "$peers"; done
    done
    "$build/bin/falvex_bench" --benchmark_format=json --benchmark_min_time=2 "$work/text" "$work/binary" > "$work/falvex-$run.json"
    run=$((run + 1))
done

python3 - "$peers" "$work"/falvex-*.json <<'PY'
import json, re, sys
ours = {}
for path in sys.argv[2:]:
    for b in json.load(open(path))["benchmarks"]:
        kind, corpus, level = b["name"].split("/")[:3]
        row = ours.setdefault((corpus, level), {})
        row[kind] = max(row.get(kind, 0.0), b["bytes_per_second"] / 1e6)
        row["ratio"] = b["ratio"]
peers = {}
for line in open(sys.argv[1]):
    tool, level, corpus, rest = line.split(" ", 3)
    m = re.search(r"(\d+)\s*->\s*(\d+).*?([\d.]+)\s*MB/s\s*,\s*([\d.]+)\s*MB/s", rest)
    if not m:
        print("could not read:", line.strip()); continue
    row = peers.setdefault((corpus, tool + " " + level), {"compress": 0.0, "decompress": 0.0})
    row["compress"] = max(row["compress"], float(m.group(3)))
    row["decompress"] = max(row["decompress"], float(m.group(4)))
    row["ratio"] = int(m.group(2)) / int(m.group(1))
for corpus in ("text", "binary"):
    print(f"\n{corpus}: compressed/original, compression and decompression MB/s")
    print(f"  {'codec':<10} {'ratio':>7} {'comp':>9} {'decomp':>9}")
    rows = [(f"falvex {l}", ours[(corpus, 'L' + l)]) for l in "123"]
    rows += [(name, peers[(corpus, name)]) for name in ("lz4 -1", "lz4 -9", "zstd -1", "zstd -3") if (corpus, name) in peers]
    for name, r in rows:
        print(f"  {name:<10} {r['ratio']:7.4f} {r['compress']:9.1f} {r['decompress']:9.1f}")
    print("  falvex as a multiple of each peer (comp speed, decomp speed, size):")
    for l in "123":
        o = ours[(corpus, 'L' + l)]
        cells = []
        for name in ("lz4 -1", "lz4 -9", "zstd -1", "zstd -3"):
            p = peers.get((corpus, name))
            if p: cells.append(f"{name}: {o['compress']/p['compress']:.2f}x {o['decompress']/p['decompress']:.2f}x {o['ratio']/p['ratio']:.3f}")
        print(f"    L{l}  " + " | ".join(cells))
PY
