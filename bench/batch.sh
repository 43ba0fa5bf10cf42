#!/usr/bin/env bash
# Batch check of the tool itself: one run over 1, 100 and 1,000 files, and,
# given the build of an older version, the same runs of its tool and both
# builds' whole-path benchmark, side by side in one run.
#
#   bash bench/batch.sh [RUNS [OLD_BUILD_DIR [FILES]]]
#
# FILES is "realistic" (the default) or "dense" (see below).
# Prints, for each tool and run length, the peak resident memory
# (/usr/bin/time) and the wall time (best of RUNS runs, 7 unless given), then
#   - the growth of peak memory from one file to 1,000 (goal: within 64 KiB).
#     The one-file run is given 999 "-v" options (which have no effect) of the
#     same length as the file names, so that both runs hold argument lists of
#     the same size and the growth is the tool's own;
#   - the time per file once the start-up (a run with no file) is taken off,
#     in the runs of 100 and 1,000 files (goal: linear, so the two agree);
#   - with OLD_BUILD_DIR (a Release build of the older version with
#     -DPITWISE_BENCH=ON): the time per file against the old tool's (goal: at
#     least 25% below it, 35% with dense files) and the whole path from file
#     bytes to report (pitwise_bench, "file/" figures, GB/s of image) against
#     the old benchmark's (goal: at least 1.3x, 1.8x with dense files). For
#     the dense figures the old build must have this bench/ directory in its
#     tree (bench/side_by_side.sh says why).
# The files are the builder's realistic images (two hotlaps, a race and a
# qualifying session, as written by pitwise_make_examples), or with "dense"
# the 24 dense images of bench/dense_images.hpp, repeated in turn.
# Every run's report is checked: one header line per file and no error line.
# Uses the `bench` preset's build (build/bench), or the build directory in
# PITWISE_BENCH_BUILD (configured with -DPITWISE_BENCH=ON); builds it when
# needed.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh

runs=${1:-7}
old_build=${2:-}
files=${3:-realistic}
case "$files" in
    realistic) cut_goal=25 whole_goal=1.3 ;;
    dense) cut_goal=35 whole_goal=1.8 ;;
    *) echo "batch.sh: FILES is realistic or dense, not $files" >&2; exit 2 ;;
esac
targets=(pitwise pitwise_make_examples pitwise_make_dense_files pitwise_bench)
. bench/batch_files.sh
batch_build "${targets[@]}"
tool=$build/src/pitwise
bench=$build/bench/pitwise_bench
make_examples=$build/tests/support/pitwise_make_examples
make_dense=$build/bench/pitwise_make_dense_files
tools=(new)
declare -A tool_of=([new]="$tool")
if [ -n "$old_build" ]; then
    old_build=$(cd "$old_build" && pwd)
    for needed in src/pitwise bench/pitwise_bench; do
        [ -x "$old_build/$needed" ] || { echo "batch.sh: no $old_build/$needed" >&2; exit 2; }
    done
    tools=(old new)
    tool_of[old]=$old_build/src/pitwise
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ "$files" = dense ]; then
    make_batch_files "$work" "$make_examples" "$make_dense"
else
    make_batch_files "$work" "$make_examples"
fi
kinds=("$work"/kinds/*.gp3)
cd "$work/files"

names() { seq -f '%03g' 0 $(($1 - 1)); }
# As long as a file name: no effect on the run.
readonly skipped_option=-v0

# Runs tool $1 over the first $2 files (or, with $2 = -f, over file $3 and
# 999 skipped options), checks its report and prints "PEAK_KIB NANOSECONDS".
# Variables named in $run_env are set for the tool.
run_env=()
measure() {
    local run_tool=${tool_of[$1]} args=() file_count
    if [ "$2" = -f ]; then
        args=("$3")
        for _ in $(seq 999); do args+=("$skipped_option"); done
        file_count=1
    elif [ "$2" -gt 0 ]; then
        mapfile -t args < <(names "$2")
        file_count=$2
    else
        # With no file, "-v" keeps the tool from printing its usage text: the
        # run is the start-up alone.
        args=(-v)
        file_count=0
    fi
    local best_time="" best_peak=""
    for _ in $(seq "$runs"); do
        local start end peak
        start=$(date +%s%N)
        env "${run_env[@]}" /usr/bin/time -f '%M' -o "$work/peak" "$run_tool" "${args[@]}" >"$work/report"
        end=$(date +%s%N)
        peak=$(cat "$work/peak")
        local headers errors
        headers=$(grep -c '^\*\*\* .*:$' "$work/report" || true)
        errors=$(grep -c '^\*\*\* .*[^:]$' "$work/report" || true)
        if [ "$headers" -ne "$file_count" ] || [ "$errors" -ne 0 ]; then
            echo "batch.sh: the $1 tool's report of $file_count files is not whole ($headers headers, $errors errors)" >&2
            exit 1
        fi
        if [ -z "$best_time" ] || [ $((end - start)) -lt "$best_time" ]; then best_time=$((end - start)); fi
        if [ -z "$best_peak" ] || [ "$peak" -lt "$best_peak" ]; then best_peak=$peak; fi
    done
    echo "$best_peak $best_time"
}

for t in "${tools[@]}"; do "${tool_of[$t]}" $(names 1000) >/dev/null; done  # warm the page cache

declare -A per_file
for t in "${tools[@]}"; do
    echo "${t} tool (${tool_of[$t]}):"
    # One file: the highest peak over the four kinds is the baseline.
    one_peak=0
    for i in 0 1 2 3; do
        read -r peak time < <(measure "$t" -f "00$i")
        awk -v n="$(basename "${kinds[$i]}")" -v p="$peak" -v t="$time" \
            'BEGIN { printf "  1 file (%s) and 999 skipped options: peak %d KiB, %.2f ms\n", n, p, t / 1e6 }'
        [ "$peak" -gt "$one_peak" ] && one_peak=$peak
    done
    read -r _ time0 < <(measure "$t" 0)
    read -r peak100 time100 < <(measure "$t" 100)
    read -r peak1000 time1000 < <(measure "$t" 1000)
    # Held at its default, glibc's mmap threshold (which it raises when a large
    # block is released) shows what the tool itself holds.
    run_env=(MALLOC_MMAP_THRESHOLD_=131072)
    read -r fixed1 _ < <(measure "$t" -f 003)
    read -r fixed1000 _ < <(measure "$t" 1000)
    run_env=()
    per_file[$t]=$(awk -v t0="$time0" -v t1000="$time1000" 'BEGIN { printf "%.3f", (t1000 - t0) / 1000 / 1000 }')

    awk -v p1="$one_peak" -v t0="$time0" -v p100="$peak100" -v t100="$time100" \
        -v p1000="$peak1000" -v t1000="$time1000" -v f1="$fixed1" -v f1000="$fixed1000" 'BEGIN {
        printf "  100 files: peak %d KiB, %.2f ms\n", p100, t100 / 1e6
        printf "  1000 files: peak %d KiB, %.2f ms\n", p1000, t1000 / 1e6
        growth = p1000 - p1
        printf "  Peak memory, 1000 files against 1: %+d KiB (goal: within 64 KiB): %s\n", growth,
               growth <= 64 ? "met" : "MISSED"
        printf "    with MALLOC_MMAP_THRESHOLD_=131072: 1 file %d KiB, 1000 files %d KiB: %+d KiB\n",
               f1, f1000, f1000 - f1
        printf "  start-up alone (no file): %.2f ms\n", t0 / 1e6
        per100 = (t100 - t0) / 100 / 1000
        per1000 = (t1000 - t0) / 1000 / 1000
        drift = per1000 / per100
        printf "  Time per file, start-up taken off: %.1f us (100 files), %.1f us (1000 files),\n", per100, per1000
        printf "    ratio %.2f (goal: linear, 0.8 to 1.25): %s\n", drift, (drift >= 0.8 && drift <= 1.25) ? "met" : "MISSED"
    }'
done

[ -n "$old_build" ] || exit 0

# The whole path in both builds' benchmark, one after the other; the median
# of five repetitions stands for each.
file_rates() {
    "$1" --benchmark_filter='^file/' --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
        --benchmark_out="$work/rates.csv" --benchmark_out_format=csv >/dev/null 2>&1
    # name,iterations,real_time,cpu_time,time_unit,bytes_per_second,...
    awk -F, '$1 ~ /_median"$/ { gsub(/"/, "", $1); sub(/_median$/, "", $1); print $1, $6 }' "$work/rates.csv" | sort
}
file_rates "$old_build/bench/pitwise_bench" >"$work/old-rates"
file_rates "$bench" >"$work/new-rates"

echo "Old against new, this machine, this run ($files files):"
awk -v old="${per_file[old]}" -v new="${per_file[new]}" -v goal="$cut_goal" 'BEGIN {
    cut = 1 - new / old
    printf "  Batch time per file (1000 files, start-up off): old %.1f us, new %.1f us: %.0f%% less (goal: %d%%): %s\n",
           old, new, 100 * cut, goal, (100 * cut >= goal ? "met" : "MISSED")
}'
join "$work/old-rates" "$work/new-rates" | awk -v goal="$whole_goal" '{
    ratio = $3 / $2
    printf "  Whole path %s: old %.2f GB/s, new %.2f GB/s: %.2fx (goal: %.1fx): %s\n", $1, $2 / 1e9, $3 / 1e9,
           ratio, goal, (ratio >= goal ? "met" : "MISSED")
}'
