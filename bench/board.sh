#!/usr/bin/env bash
# The cost of the board: pitwise --board against pitwise --csv over the same
# 1,000 files.
#
#   bash bench/board.sh [RUNS [BUILD_DIR]]
#
# Prints the wall time of both over 1,000 files (best of RUNS runs, 7 unless
# given) and their ratio (goal: --board at most 1.1x --csv), and the peak
# resident memory (/usr/bin/time) of --board for 1 file and for 1,000 files,
# with glibc's mmap threshold held at its default (bench/batch.sh says why):
# the growth per file (goal: at most 1 KiB; the board keeps a few facts of
# each file, never its image or its whole record). The one-file run is given
# 999 "-v0" options (no effect) as long as the file names, so that both runs
# hold argument lists of the same size and the growth is the board's own;
# --csv's growth is shown beside it.
# The files are the builder's realistic images (two hotlaps, a race and a
# qualifying session, as written by pitwise_make_examples), repeated in turn,
# so the board ranks one lap and leaves out 999 files (copies of a lap, the
# same driver's slower lap, saved games): every file goes through every check.
# Every run's output is checked: a row, or a line of the board, per file.
# Uses the `bench` preset's build (build/bench), built when needed, or the
# Release build BUILD_DIR (which must hold pitwise and pitwise_make_examples).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
. bench/measure.sh
need_time board.sh

runs=${1:-7}
bench_build board.sh "${2:-}"

bench_files "$make_examples"

# How many files the output accounts for: CSV rows, or the board's lines
# below a table's heading row (a ranked lap or a file left out).
file_count() {
    case "$1" in
        csv) grep -c $'^[0-9][0-9][0-9],.*\r$' "$work/out" || true ;;
        board) grep -c '[0-9][0-9][0-9]$\|^[0-9][0-9][0-9]  ' "$work/out" || true ;;
    esac
}

# run_once MODE N: runs the tool in MODE over the first N files (N = 1: file
# 000 and 999 skipped options), checks the output and prints
# "PEAK_KIB NANOSECONDS".
run_once() {
    local mode=$1 n=$2 args=()
    case "$mode" in csv) args=(--csv) ;; board) args=(--board) ;; esac
    if [ "$n" -eq 1 ]; then
        args+=(000)
        for _ in $(seq 999); do args+=(-v0); done
    else
        args+=("${all[@]:0:$n}")
    fi
    measured_run board.sh file_count "$mode" "$n" "$tool" "${args[@]}"
}

"$tool" --csv "${all[@]}" >/dev/null  # warm the page cache
best_of_rounds "$runs" csv board

awk -v tc="${time1000[csv]}" -v tb="${time1000[board]}" -v c1="${peak1[csv]}" -v c="${peak1000[csv]}" \
    -v b1="${peak1[board]}" -v b="${peak1000[board]}" 'BEGIN {
    ratio = tb / tc
    printf "1000 files: --csv %.2f ms, --board %.2f ms: %.2fx (goal: at most 1.10): %s\n", tc / 1e6, tb / 1e6,
           ratio, ratio <= 1.10 ? "met" : "MISSED"
    per_file = (b - b1) / 999
    printf "peak memory, --board: 1 file %d KiB, 1000 files %d KiB: %+d KiB, %.2f KiB a file (goal: at most 1 KiB): %s\n",
           b1, b, b - b1, per_file, per_file <= 1 ? "met" : "MISSED"
    printf "peak memory, --csv:   1 file %d KiB, 1000 files %d KiB: %+d KiB\n", c1, c, c - c1
}'
