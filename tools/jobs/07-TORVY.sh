#!/bin/sh
# TORVY: benchmark the block codec on a small text made here.
set -eu
bin=$1
seq 1 20000 | awk '{ print "record", $1, ($1 * $1) % 977, "of the TORVY sample text" }' > sample.txt
"$bin/TORVY" sample.txt
"$bin/TORVY" sample.txt 65536 4
