#!/bin/sh
# bench/strstr_VORNAX/run.sh [vornax_bench flags, e.g. --size=BYTES]
# The searchers beside memmem and std::boyer_moore_horspool_searcher on the
# full-size generated text (made in memory, never written). Prints Google
# Benchmark's lines, then one table for the English part and one for DNA.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$root/build/release
[ -x "$build/bin/vornax_bench" ] || "$root/tools/build.sh" release >/dev/null
# Best of three interleaved repetitions: the least disturbed by other load.
"$build/bin/vornax_bench" --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true "$@"
