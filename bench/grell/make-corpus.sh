#!/bin/sh
# Builds the benchmark inputs in the folder given (default ./corpus):
#   text.txt   about 32 MB of the machine's own documentation, plain text
#   zeros.bin  16 MB of zero bytes (the block sort's worst case)
#   random.bin 16 MB of random bytes (incompressible)
# The same machine always gives the same text, so runs compare.
set -eu
out=${1:-corpus}
mkdir -p "$out"
if [ ! -s "$out/text.txt" ]; then
    find /usr/share/doc /usr/share/common-licenses -type f 2>/dev/null | LC_ALL=C sort |
    while read -r f; do
        case "$f" in
            *.gz) zcat "$f" 2>/dev/null || true ;;
            *.html|*.txt|*copyright|*README*|*NEWS*|*changelog*|*.md|*.rst) cat "$f" ;;
        esac
    done | head -c 33554432 > "$out/text.txt"
fi
[ -s "$out/zeros.bin" ] || head -c 16777216 /dev/zero > "$out/zeros.bin"
[ -s "$out/random.bin" ] || openssl enc -aes-128-ctr -nosalt -pass pass:grell -in "$out/zeros.bin" -out "$out/random.bin" 2>/dev/null ||
    head -c 16777216 /dev/urandom > "$out/random.bin"
ls -l "$out"
