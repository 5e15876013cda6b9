#!/bin/sh
# strstr_VORNAX: a 4 MB generated text, then the keyboard test with a phrase
# typed on standard input; the program's own report lines are the output.
set -eu
bin=$1
"$bin/vornax_textgen" 4000000 strstr_VORNAX.TXT
echo "ideas and vision" | "$bin/strstr_VORNAX" > report.txt
cat report.txt
# All twelve searchers must have reported, each with the same hit count.
reports=$(grep -c '_hits/.*_clocks: ' report.txt)
counts=$(grep '_hits/.*_clocks: ' report.txt | sed 's/.*: \([0-9]*\)\/.*/\1/' | sort -u | wc -l)
if [ "$reports" -ne 12 ] || [ "$counts" -ne 1 ]; then
    echo "strstr_VORNAX: expected 12 searchers agreeing on one hit count" >&2
    exit 1
fi
