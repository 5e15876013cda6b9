#!/bin/sh
# Builds binary.bin in the folder given (default ./corpus): about 16 MB of
# the machine's own executables and libraries, the same on the same machine.
set -eu
out=${1:-corpus}
mkdir -p "$out"
if [ ! -s "$out/binary.bin" ]; then
    find /usr/bin /usr/lib/x86_64-linux-gnu -maxdepth 1 -type f -size +100k 2>/dev/null | LC_ALL=C sort |
        xargs cat 2>/dev/null | head -c 16777216 > "$out/binary.bin"
fi
ls -l "$out/binary.bin"
