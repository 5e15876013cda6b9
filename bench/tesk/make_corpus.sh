#!/bin/sh
# bench/tesk/make_corpus.sh DIR: fills DIR/text with about 24 MB of the
# system's manual pages and documentation (decompressed) and DIR/binary
# with about 8 MB of shared libraries, the same files on every run of one
# machine (sorted by name, so the choice is stable).
set -eu
out=$1
text_limit=${TEXT_BYTES:-24000000}
binary_limit=${BINARY_BYTES:-8000000}
mkdir -p "$out/text" "$out/binary"
total=0
n=0
for f in $(find /usr/share/man /usr/share/doc -type f \( -name '*.gz' -o -name '*.txt' -o -name 'copyright' -o -name 'README*' \) 2>/dev/null | LC_ALL=C sort); do
    [ "$total" -ge "$text_limit" ] && break
    n=$((n + 1))
    case "$f" in
        *.gz) gzip -dc "$f" > "$out/text/$n.txt" 2>/dev/null || { rm -f "$out/text/$n.txt"; continue; } ;;
        *) cp "$f" "$out/text/$n.txt" ;;
    esac
    total=$((total + $(wc -c < "$out/text/$n.txt")))
done
total=0
for f in $(find /usr/lib/x86_64-linux-gnu -maxdepth 1 -type f -name '*.so*' -size -3000k 2>/dev/null | LC_ALL=C sort); do
    [ "$total" -ge "$binary_limit" ] && break
    cp "$f" "$out/binary/"
    total=$((total + $(wc -c < "$f")))
done
echo "text:   $(find "$out/text" -type f | wc -l) files, $(cat "$out"/text/* | wc -c) bytes"
echo "binary: $(find "$out/binary" -type f | wc -l) files, $(cat "$out"/binary/* | wc -c) bytes"
