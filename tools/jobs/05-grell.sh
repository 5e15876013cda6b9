#!/bin/sh
# grell: compress a small generated text in both modes, restore it and
# compare byte for byte.
set -eu
bin=$1
i=0
while [ $i -lt 3000 ]; do
    echo "line $i: the quick brown fox jumps over the lazy dog $((i * 7919 % 1000))"
    i=$((i + 1))
done > sample.txt
# Progress lines end in carriage returns; show only the report lines.
report() {
    "$@" > run.log
    tr '\r' '\n' < run.log | grep -v '^ *\(sorting\|merging\|compressed\|writing\|unsorting\|decompressed\)' || true
}
report "$bin/grell" ck64 sample.txt sample.grell
report "$bin/grell" d sample.grell restored.txt
cmp sample.txt restored.txt
"$bin/grell" cfqk64 sample.txt fast.grell
cmp sample.grell fast.grell
"$bin/grell" dfq fast.grell restored-fast.txt
cmp sample.txt restored-fast.txt
echo "grell round trip OK"
