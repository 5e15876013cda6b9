#!/bin/sh
# Times haldor for N = 15, 16, 17 and Rovance's T mode; prints solutions
# per second and knight's moves per second with the processor's name.
# Usage: bench/puzzles/run.sh   (after tools/install-deps.sh)
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
"$root/tools/build.sh" release >/dev/null
bin="$root/build/release/bin"
work=$(mktemp -d "${TMPDIR:-/tmp}/puzzles-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

now() { date +%s.%N; }

echo "Processor: $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //')"
printf '%-22s %14s %16s %10s %16s\n' "run" "solutions" "backtracks" "seconds" "solutions/s"
for n in 15 16 17; do
    start=$(now)
    "$bin/haldor" "$n" > "$work/haldor.out"
    end=$(now)
    solutions=$(sed -n 's/^For board size [0-9]*, \([0-9]*\) solution.*/\1/p' "$work/haldor.out")
    backtracks=$(sed -n 's/^Total backtracks: //p' "$work/haldor.out")
    awk -v n="$n" -v s="$solutions" -v b="$backtracks" -v t0="$start" -v t1="$end" 'BEGIN {
        t = t1 - t0; printf "%-22s %14d %16.0f %10.3f %16.0f\n", "haldor " n, s, b, t, s / t }'
done

start=$(now)
status=0
"$bin/Rovance" a8 t > "$work/rovance.out" || status=$?
end=$(now)
if [ "$status" -ne 1 ]; then
    echo "Rovance a8 t ended with $status, expected 1" >&2
    exit 1
fi
moves=$(tr '\r' '\n' < "$work/rovance.out" | grep '^|[0-9]' | tail -n 1 | cut -d'|' -f3 | tr -d ', ')
awk -v m="$moves" -v t0="$start" -v t1="$end" 'BEGIN {
    t = t1 - t0; printf "%-22s %14s %16.0f %10.3f %16.0f moves/s\n", "Rovance a8 t", "9000000 tours", m, t, m / t }'
