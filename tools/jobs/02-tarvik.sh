#!/bin/sh
# tarvik8: archive a small tree it makes itself, restore it, compare the
# two byte for byte, do the same through standard input and output, and
# show the test-decompression speed lines.
set -eu
bin=$1

mkdir -p tree/docs/deep tree/empty-dir
seq 1 20000 > tree/numbers.txt
awk 'BEGIN { s = 7; for (i = 0; i < 200000; i++) { s = (s * 1103515245 + 12345) % 2147483648; printf "%c", 32 + int(s / 65536) % 95 } }' > tree/noise.txt
: > tree/empty-file
printf 'one line\n' > "tree/docs/name with spaces"
yes 'a line the compressor will see again and again' | head -n 20000 > tree/docs/deep/repeat.txt

(cd tree && "$bin/tarvik8" -rvL1 '*' ../tree.tq)
mkdir restored
"$bin/tarvik8" -dv tree.tq restored
diff -r tree restored
echo "restored tree is identical"

"$bin/tarvik8" -io numbers.txt < tree/numbers.txt > piped.tq
"$bin/tarvik8" -do piped.tq | cmp - tree/numbers.txt
echo "standard input and output round trip is identical"

"$bin/tarvik8" -D tree.tq nowhere
