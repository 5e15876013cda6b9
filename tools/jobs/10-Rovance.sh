#!/bin/sh
# Rovance from H1 in its V mode, up to the first tour (the search itself
# would go on for ages by design).
set -eu
bin=$1
"$bin/Rovance" h1 v > rovance.out &
pid=$!
i=0
while ! grep -q "^H1G3F1H2" rovance.out 2>/dev/null; do
    i=$((i + 1))
    if [ $i -gt 100 ]; then kill $pid; echo "no tour from H1" >&2; exit 1; fi
    sleep 0.05
done
kill $pid 2>/dev/null || true
wait $pid 2>/dev/null || true
head -n 7 rovance.out | tr '\r' '\n'
grep -q "|00,000,000,000,000,000,245 |00,000,000,000,000,000,497 |" rovance.out
