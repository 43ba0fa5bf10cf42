#!/usr/bin/env bash
# Batch check of the tool itself: one run over 1, 100 and 1,000 files.
#
#   bash bench/batch.sh [RUNS]
#
# Prints, for each run length, the peak resident memory (/usr/bin/time) and
# the wall time (best of RUNS runs, 7 unless given), then
#   - the growth of peak memory from one file to 1,000 (goal: within 64 KiB),
#   - the time of 1,000 files against 100, and the time per file in each run
#     once the start-up (a run with no file) is taken off (goal: linear, so
#     the two per-file times agree).
# The files are the builder's realistic images (two hotlaps, a race and a
# qualifying session, as written by pitwise_make_examples), repeated in turn.
# Every run's report is checked: one header line per file and no error line.
# Uses the `bench` preset's build (build/bench); builds it when needed.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
need_packages time cmake g++ make libbenchmark-dev liblz4-dev

runs=${1:-7}
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$(jobs)" --target pitwise pitwise_make_examples >/dev/null
tool=$PWD/build/bench/src/pitwise
make_examples=$PWD/build/bench/tests/support/pitwise_make_examples

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/kinds" "$work/files"
"$make_examples" "$work/kinds"
kinds=("$work"/kinds/*.gp3)
# Short names, so that the argument list itself stays small beside 64 KiB.
for i in $(seq 0 999); do
    cp "${kinds[$((i % ${#kinds[@]}))]}" "$work/files/$(printf '%03d' "$i")"
done
cd "$work/files"

names() { seq -f '%03g' 0 $(($1 - 1)); }

# Runs the tool over the first $1 files (or over the named file with -f NAME),
# checks its report and prints "PEAK_KIB NANOSECONDS". Variables named in
# $run_env are set for the tool.
run_env=()
measure() {
    local files
    if [ "$1" = -f ]; then
        files=("$2")
    elif [ "$1" -gt 0 ]; then
        mapfile -t files < <(names "$1")
    else
        files=()
    fi
    local best_time="" best_peak=""
    for _ in $(seq "$runs"); do
        local start end peak
        start=$(date +%s%N)
        # With no file, "-v" (which has no effect) keeps the tool from printing
        # its usage text: the run is the start-up alone.
        env "${run_env[@]}" /usr/bin/time -f '%M' -o "$work/peak" "$tool" "${files[@]:--v}" >"$work/report"
        end=$(date +%s%N)
        peak=$(cat "$work/peak")
        local headers errors
        headers=$(grep -c '^\*\*\* .*:$' "$work/report" || true)
        errors=$(grep -c '^\*\*\* .*[^:]$' "$work/report" || true)
        if [ "$headers" -ne "${#files[@]}" ] || [ "$errors" -ne 0 ]; then
            echo "batch.sh: the report of ${#files[@]} files is not whole ($headers headers, $errors errors)" >&2
            exit 1
        fi
        if [ -z "$best_time" ] || [ $((end - start)) -lt "$best_time" ]; then best_time=$((end - start)); fi
        if [ -z "$best_peak" ] || [ "$peak" -lt "$best_peak" ]; then best_peak=$peak; fi
    done
    echo "$best_peak $best_time"
}

"$tool" $(names 1000) >/dev/null  # warm the page cache

# One file: the highest peak and longest time over the four kinds are the baseline.
one_peak=0
for kind in "${kinds[@]}"; do
    read -r peak time < <(measure -f "$kind")
    awk -v n="$(basename "$kind")" -v p="$peak" -v t="$time" 'BEGIN { printf "  1 file (%s): peak %d KiB, %.2f ms\n", n, p, t / 1e6 }'
    [ "$peak" -gt "$one_peak" ] && one_peak=$peak
done
read -r _ time0 < <(measure 0)
read -r peak2 _ < <(measure 2)
read -r peak100 time100 < <(measure 100)
read -r peak1000 time1000 < <(measure 1000)
# glibc raises its mmap threshold when the first file's image, a mapping of its
# own, is released; from the second file on the images come from the heap,
# which then keeps its high-water mark. Held at its default, the threshold
# shows what the tool itself holds.
run_env=(MALLOC_MMAP_THRESHOLD_=131072)
read -r fixed1 _ < <(measure -f "${kinds[-1]}")
read -r fixed1000 _ < <(measure 1000)

awk -v p1="$one_peak" -v t0="$time0" -v p2="$peak2" -v p100="$peak100" -v t100="$time100" \
    -v p1000="$peak1000" -v t1000="$time1000" -v f1="$fixed1" -v f1000="$fixed1000" 'BEGIN {
    printf "  2 files: peak %d KiB\n", p2
    printf "  100 files: peak %d KiB, %.2f ms\n", p100, t100 / 1e6
    printf "  1000 files: peak %d KiB, %.2f ms\n", p1000, t1000 / 1e6
    growth = p1000 - p1
    printf "Peak memory, 1000 files against 1: %+d KiB (goal: within 64 KiB): %s\n", growth,
           growth <= 64 ? "met" : "MISSED"
    printf "  against 2 files: %+d KiB; against 100 files: %+d KiB\n", p1000 - p2, p1000 - p100
    printf "  with the allocator threshold held (MALLOC_MMAP_THRESHOLD_=131072): 1 file %d KiB, 1000 files %d KiB: %+d KiB\n",
           f1, f1000, f1000 - f1
    printf "  start-up alone (no file): %.2f ms\n", t0 / 1e6
    per100 = (t100 - t0) / 100 / 1000
    per1000 = (t1000 - t0) / 1000 / 1000
    drift = per1000 / per100
    printf "Time, 1000 files against 100: %.2fx\n", t1000 / t100
    printf "Time per file, start-up taken off: %.1f us (100 files), %.1f us (1000 files),\n", per100, per1000
    printf "  ratio %.2f (goal: linear, 0.8 to 1.25): %s\n", drift, (drift >= 0.8 && drift <= 1.25) ? "met" : "MISSED"
}'
