# shellcheck shell=bash disable=SC2034  # the variables set here are the sourcing script's
# The measuring that the benchmarks which set modes of the tool side by side
# share (bench/board.sh, bench/output_modes.sh), sourced from the top of the
# source tree after scripts/lib.sh: the build they measure, their 1,000
# files, a run's wall time and peak resident memory, and rounds in which the
# modes take turns.

# need_time NAME: stops the script NAME when /usr/bin/time is missing.
need_time() {
    [ -x /usr/bin/time ] || { echo "$1: /usr/bin/time is missing: bash scripts/install-deps.sh" >&2; exit 1; }
}

# bench_build NAME [BUILD_DIR]: sets tool and make_examples to the programs
# of the Release build BUILD_DIR (which must hold pitwise and
# pitwise_make_examples), else of the `bench` preset's build (build/bench),
# built when needed; stops the script NAME when one of them is missing.
bench_build() {
    local name=$1 build=${2:-}
    if [ -z "$build" ]; then
        cmake --preset bench >/dev/null
        cmake --build --preset bench -j "$(build_jobs)" --target pitwise pitwise_make_examples >/dev/null
        build=build/bench
    fi
    build=$(cd "$build" && pwd)
    tool=$build/src/pitwise
    make_examples=$build/tests/support/pitwise_make_examples
    for needed in "$tool" "$make_examples"; do
        [ -x "$needed" ] || { echo "$name: no $needed" >&2; exit 2; }
    done
}

# bench_files MAKE_EXAMPLES: makes a scratch folder `work` (removed when the
# script ends) holding the 1,000 files of bench/batch_files.sh, made with the
# tool MAKE_EXAMPLES, goes into their folder and sets `all` to their names.
bench_files() {
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    . bench/batch_files.sh
    make_batch_files "$work" "$1"
    cd "$work/files" || exit 1
    mapfile -t all < <(seq -f '%03g' 0 999)
}

# measured_run NAME COUNTER MODE N COMMAND [ARGUMENT]...: runs the command
# (the tool in MODE over N files) with its output in $work/out, glibc's mmap
# threshold held at its default (bench/batch.sh says why); checks that the
# output accounts for the N files (`COUNTER MODE` prints how many it does),
# else stops the script NAME; prints "PEAK_KIB NANOSECONDS", the peak
# resident memory (/usr/bin/time) and the wall time.
measured_run() {
    local name=$1 counter=$2 mode=$3 n=$4 start end got
    shift 4
    start=$(date +%s%N)
    MALLOC_MMAP_THRESHOLD_=131072 /usr/bin/time -f '%M' -o "$work/peak" "$@" >"$work/out"
    end=$(date +%s%N)
    got=$("$counter" "$mode")
    if [ "$got" -ne "$n" ]; then
        echo "$name: $mode over $n files: the output accounts for $got of them" >&2
        exit 1
    fi
    echo "$(cat "$work/peak") $((end - start))"
}

# best_of_rounds RUNS MODE...: RUNS rounds, in each of which every mode runs
# over 1 file and over 1,000 (run_once MODE N, which the script defines,
# prints "PEAK_KIB NANOSECONDS", as measured_run does). The modes take turns in every round, so
# that a change in the machine's load falls on all alike; each keeps its
# lowest peaks, in peak1[MODE] and peak1000[MODE], and its best time over
# 1,000 files, in time1000[MODE].
best_of_rounds() {
    local runs=$1 mode n peak time
    shift
    declare -gA peak1 peak1000 time1000
    for _ in $(seq "$runs"); do
        for mode in "$@"; do
            for n in 1 1000; do
                read -r peak time < <(run_once "$mode" "$n")
                if [ "$n" -eq 1 ]; then
                    [ -z "${peak1[$mode]:-}" ] || [ "$peak" -lt "${peak1[$mode]}" ] && peak1[$mode]=$peak
                else
                    [ -z "${peak1000[$mode]:-}" ] || [ "$peak" -lt "${peak1000[$mode]}" ] && peak1000[$mode]=$peak
                    [ -z "${time1000[$mode]:-}" ] || [ "$time" -lt "${time1000[$mode]}" ] && time1000[$mode]=$time
                fi
            done
        done
    done
}
