#!/bin/sh
# The suite's main job: install what is missing, build, then run every
# program once on a small input it makes itself, printing the programs'
# own report lines.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/install-deps.sh"
"$root/tools/build.sh" release >/dev/null
bin="$root/build/release/bin"
work=$(mktemp -d "${TMPDIR:-/tmp}/suite-job-XXXXXX")
trap 'rm -rf "$work"' EXIT
status=0
for job in "$root"/tools/jobs/*.sh; do
    name=$(basename "$job" .sh)
    echo "==== ${name#*-}"
    mkdir -p "$work/$name"
    if ! (cd "$work/$name" && sh "$job" "$bin"); then
        echo "==== ${name#*-} FAILED"
        status=1
    fi
done
exit $status
