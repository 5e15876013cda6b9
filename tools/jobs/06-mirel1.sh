#!/bin/sh
# mirel1: compress a small generated text at two memory options, restore
# it and compare byte for byte.
set -eu
bin=$1
i=0
while [ $i -lt 3000 ]; do
    echo "entry $i: the quick brown fox jumps over the lazy dog $((i * 7919 % 1000))"
    i=$((i + 1))
done > sample.txt
for option in 0 3; do
    "$bin/mirel1" $option sample.txt sample.mirel
    "$bin/mirel1" d sample.mirel restored.txt
    cmp sample.txt restored.txt
done
echo "mirel1 round trip OK"
