#!/bin/sh
# haldor counts the 12-wide board: 14,200 solutions.
set -eu
bin=$1
"$bin/haldor" 12 | tee haldor.out
grep -q "For board size 12, 14200 solutions found." haldor.out
