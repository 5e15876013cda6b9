#!/bin/sh
# tesk: archive a small tree it makes itself with the fastest and the
# strongest built-in model on several threads, list the archive, restore
# it elsewhere and compare byte for byte; then add a file and show that an
# unchanged one is not stored again.
set -eu
bin=$1

mkdir -p tree/docs/deep
seq 1 20000 > tree/numbers.txt
awk 'BEGIN { s = 7; for (i = 0; i < 100000; i++) { s = (s * 1103515245 + 12345) % 2147483648; printf "%c", 32 + int(s / 65536) % 95 } }' > tree/noise.txt
: > tree/empty-file
printf 'one line\n' > "tree/docs/name with spaces"
yes 'a line the compressor will see again and again' | head -n 4000 > tree/docs/deep/repeat.txt

for model in -m1 -m4; do
    "$bin/tesk" $model -t4 -r c arc$model tree
    "$bin/tesk" l arc$model
    mkdir restored$model
    (cd restored$model && "$bin/tesk" -t4 x ../arc$model)
    diff -r tree restored$model/tree
    for f in numbers.txt noise.txt empty-file "docs/name with spaces" docs/deep/repeat.txt; do
        cmp "tree/$f" "restored$model/tree/$f"
    done
    echo "restored tree ($model) is identical"
done

printf 'added later\n' > tree/added.txt
"$bin/tesk" -m1 a arc-m1 tree/added.txt tree/numbers.txt
"$bin/tesk" l arc-m1
