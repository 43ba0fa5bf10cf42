#!/usr/bin/env bash
# The cost of the machine-readable modes: the tool over the same files as a
# text report, with --json and with --csv.
#
#   bash bench/output_modes.sh [RUNS [BUILD_DIR]]
#
# Prints, for each mode, the wall time over 1,000 files (best of RUNS runs, 7
# unless given) and its ratio to the text report's (goal: at most 1.20), and
# the peak resident memory (/usr/bin/time) for 1 file and for 1,000 files,
# measured with glibc's mmap threshold held at its default (bench/batch.sh
# says why). Every mode grows a little with the argument list itself; the
# goal, no growth per file, is that --json and --csv grow by no more than the
# text report does, within 64 KiB (the peaks of single runs vary by some tens
# of KiB; a record or row kept per file, 600 bytes or more, would add 600 KiB).
# The files are the builder's realistic images (two hotlaps, a race and a
# qualifying session, as written by pitwise_make_examples), repeated in turn.
# Every run's output is checked: one header line, record or row per file,
# each of them reported.
# Uses the `bench` preset's build (build/bench), built when needed, or the
# Release build BUILD_DIR (which must hold pitwise and pitwise_make_examples).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
. bench/measure.sh
need_time output_modes.sh

runs=${1:-7}
bench_build output_modes.sh "${2:-}"

bench_files "$make_examples"

# How many files of the run's output were reported, by mode.
reported_count() {
    case "$1" in
        text) grep -c '^ GP3 ' "$work/out" || true ;;
        json) grep -c '^{"file":"[0-9]*","status":"reported",' "$work/out" || true ;;
        csv) grep -c $'^[0-9]*,reported,.*\r$' "$work/out" || true ;;
    esac
}

# run_once MODE N: runs the tool over the first N files in MODE, checks the
# output and prints "PEAK_KIB NANOSECONDS".
run_once() {
    local mode=$1 n=$2 option=()
    case "$mode" in json) option=(--json) ;; csv) option=(--csv) ;; esac
    measured_run output_modes.sh reported_count "$mode" "$n" "$tool" "${option[@]}" "${all[@]:0:$n}"
}

"$tool" --json "${all[@]}" >/dev/null  # warm the page cache
best_of_rounds "$runs" text json csv

for mode in text json csv; do
    awk -v m="$mode" -v p1="${peak1[$mode]}" -v p="${peak1000[$mode]}" -v t="${time1000[$mode]}" \
        -v tt="${time1000[text]}" -v tgrowth="$((peak1000[text] - peak1[text]))" 'BEGIN {
        ratio = t / tt
        growth = p - p1
        printf "%-4s 1000 files: %.2f ms (%.1f us a file), %.2fx the text report", m, t / 1e6, t / 1000 / 1000, ratio
        if (m != "text") printf " (goal: at most 1.20): %s", ratio <= 1.20 ? "met" : "MISSED"
        printf "\n     peak memory: 1 file %d KiB, 1000 files %d KiB: %+d KiB", p1, p, growth
        if (m != "text") printf ", %+d KiB beside the text report (goal: within 64 KiB): %s", growth - tgrowth,
                                growth - tgrowth <= 64 ? "met" : "MISSED"
        printf "\n"
    }'
done
