#!/bin/sh
# Parvell: compress a small text made here into its QV file, restore it and
# compare. Parvell ends a good decompression with 255 (-1), by design.
set -eu
bin=$1
seq 1 30000 | awk '{ print "line", $1 % 97, "of the Parvell sample, block", $1 % 13 }' > sample.txt
cp sample.txt sample.orig
# The first 109 lines are the banner and the author's notes.
"$bin/Parvell" sample.txt > compress.log || { cat compress.log; exit 1; }
tail -n +110 compress.log
status=0
"$bin/Parvell" sample.txt.QV > restore.log || status=$?
tail -n +110 restore.log
if [ "$status" -ne 255 ]; then
    echo "Parvell: decompression ended with $status, not 255"
    exit 1
fi
cmp sample.orig sample.txt
echo "Parvell round trip: identical; BB file $(wc -c < BB007.txt) bytes, QV file $(wc -c < sample.txt.QV) bytes"
