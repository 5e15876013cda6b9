#!/bin/sh
# make_inputs.sh OUTDIR [TEXT_BYTES]
# The benchmark inputs, made the same way on any Debian machine:
#   text.txt    prose and changelogs from /usr/share/doc (default 32 MiB)
#   binary.bin  16 MiB of a large shared library (machine code and data)
#   random.bin  8 MiB of pseudo-random bytes (incompressible)
set -eu
out=$1
text_bytes=${2:-33554432}
mkdir -p "$out"
if [ ! -s "$out/text.txt" ] || [ "$(wc -c < "$out/text.txt")" -ne "$text_bytes" ]; then
    {
        find /usr/share/doc -type f ! -name '*.gz' | LC_ALL=C sort | xargs grep -lI . 2>/dev/null | xargs cat
        find /usr/share/doc -type f -name '*.gz' | LC_ALL=C sort | xargs zcat -f 2>/dev/null
    } 2>/dev/null | head -c "$text_bytes" > "$out/text.txt" || true
    if [ "$(wc -c < "$out/text.txt")" -ne "$text_bytes" ]; then
        echo "make_inputs: /usr/share/doc holds less than $text_bytes bytes of text" >&2
        exit 1
    fi
fi
if [ ! -s "$out/binary.bin" ]; then
    lib=$(ls -S /usr/lib/x86_64-linux-gnu/*.so* 2>/dev/null | head -1)
    head -c 16777216 "$lib" > "$out/binary.bin"
fi
if [ ! -s "$out/random.bin" ]; then
    # A fixed-seed generator, so every machine gets the same bytes.
    LC_ALL=C awk 'BEGIN { srand(12345); for (i = 0; i < 8388608 / 4; i++) printf "%c%c%c%c", rand()*256, rand()*256, rand()*256, rand()*256 }' \
        > "$out/random.bin.tmp"
    head -c 8388608 "$out/random.bin.tmp" > "$out/random.bin"
    rm -f "$out/random.bin.tmp"
fi
