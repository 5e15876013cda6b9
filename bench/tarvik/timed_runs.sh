# Sourced by the tarvik benchmarks.
#
#   timed_runs RUNS PREPARE COMMAND
#
# prints the wall-clock seconds of each of RUNS runs of COMMAND, one a
# line, each run after PREPARE (which is not timed).
timed_runs() {
    i=0
    while [ "$i" -lt "$1" ]; do
        sh -c "$2"
        start=$(date +%s.%N)
        sh -c "$3"
        end=$(date +%s.%N)
        echo "$end $start" | awk '{ printf "%.3f\n", $1 - $2 }'
        i=$((i + 1))
    done
}
