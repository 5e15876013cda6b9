#!/bin/sh
# Installs what the suite needs to build, test and benchmark on Debian 12.
# As root it runs apt-get; otherwise it prints the line to run and fails.
set -eu

PACKAGES="cmake make g++ libgtest-dev libbenchmark-dev libdivsufsort-dev
clang-14 libclang-rt-14-dev hyperfine zstd pigz lz4 brotli bzip2 xz-utils python3 time"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

if [ -z "$missing" ]; then
    exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages:$missing" >&2
    echo "Run as root:  apt-get update && apt-get install -y$missing" >&2
    exit 1
fi

echo "Installing:$missing"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
# shellcheck disable=SC2086
apt-get install -y -qq $missing
