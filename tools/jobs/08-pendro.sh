#!/bin/sh
# pendro: filter a small text made here both ways and compare the result.
set -eu
bin=$1
seq 1 40000 | awk '{ print "entry", $1, ($1 * 7919) % 1013, "of the pendro sample text" }' > sample.txt
"$bin/pendro" c sample.txt sample.pd
"$bin/pendro" d sample.pd sample.out
cmp sample.txt sample.out
echo "pendro round trip: identical"
