#!/usr/bin/env bash
# The cost of the season: pitwise --season over 20 rounds of 1,000 files
# each against pitwise --csv -r over the same 20,000 files.
#
#   bash bench/season.sh [RUNS [BUILD_DIR]]
#
# Prints the wall time of both (best of RUNS runs, 5 unless given) and their
# ratio (goal: --season at most 1.15x --csv), and the peak resident memory
# (/usr/bin/time) of --season over 1 round of 1 file and over the 20 rounds,
# with glibc's mmap threshold held at its default (bench/batch.sh says why):
# the growth per file (goal: at most 1 KiB more than --csv's; the season
# keeps each file's board entry, never its image or its whole record).
# The rounds are folders r01 to r20, each holding the 1,000 files of
# bench/batch_files.sh as 000.gp3 to 999.gp3 (hard links), so every round
# after the first leaves its laps out as laps of round 1 and every file goes
# through every check. The season is written with --with-rounds, so that its
# output names every file, and checked: a line per file, as for --csv.
# Uses the `bench` preset's build (build/bench), built when needed, or the
# Release build BUILD_DIR (which must hold pitwise and pitwise_make_examples).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
. bench/measure.sh
need_time season.sh

runs=${1:-5}
bench_build season.sh "${2:-}"
bench_files "$make_examples"

mkdir r01
for name in "${all[@]}"; do ln "$name" "r01/$name.gp3"; done
rounds=(r01)
for r in $(seq -f '%02g' 2 20); do
    cp -al r01 "r$r"
    rounds+=("r$r")
done
mkdir one && ln 000 one/000.gp3

# How many files the output accounts for: CSV rows, or the lines of the
# rounds' tables that end with or begin with a file's name.
file_count() {
    case "$1" in
        csv) grep -c $'^\\(r[0-9][0-9]\\|one\\)/[0-9][0-9][0-9]\\.gp3,.*\r$' "$work/out" || true ;;
        season) grep -c '[0-9][0-9][0-9]\.gp3$\|^r[0-9][0-9]/[0-9][0-9][0-9]\.gp3  \|^one/000\.gp3  ' "$work/out" || true ;;
    esac
}

# run_once MODE N: the tool in MODE over N files (1: the round "one"),
# checked; prints "PEAK_KIB NANOSECONDS".
run_once() {
    local mode=$1 n=$2 args=()
    case "$mode" in csv) args=(--csv -r) ;; season) args=(--season --with-rounds) ;; esac
    if [ "$n" -eq 1 ]; then args+=(one); else args+=("${rounds[@]}"); fi
    measured_run season.sh file_count "$mode" "$n" "$tool" "${args[@]}"
}

"$tool" --csv -r "${rounds[@]}" >/dev/null  # warm the page cache
declare -A peak1 peak_all time_all
for _ in $(seq "$runs"); do
    for mode in csv season; do
        read -r peak _ < <(run_once "$mode" 1)
        [ -z "${peak1[$mode]:-}" ] || [ "$peak" -lt "${peak1[$mode]}" ] && peak1[$mode]=$peak
        read -r peak time < <(run_once "$mode" 20000)
        [ -z "${peak_all[$mode]:-}" ] || [ "$peak" -lt "${peak_all[$mode]}" ] && peak_all[$mode]=$peak
        [ -z "${time_all[$mode]:-}" ] || [ "$time" -lt "${time_all[$mode]}" ] && time_all[$mode]=$time
    done
done

awk -v tc="${time_all[csv]}" -v ts="${time_all[season]}" -v c1="${peak1[csv]}" -v c="${peak_all[csv]}" \
    -v s1="${peak1[season]}" -v s="${peak_all[season]}" 'BEGIN {
    ratio = ts / tc
    printf "20 rounds of 1000 files: --csv -r %.2f ms, --season --with-rounds %.2f ms: %.2fx (goal: at most 1.15): %s\n",
           tc / 1e6, ts / 1e6, ratio, ratio <= 1.15 ? "met" : "MISSED"
    per_file = (s - s1) / 19999
    csv_per_file = (c - c1) / 19999
    printf "peak memory, --season: 1 file %d KiB, 20000 files %d KiB: %.3f KiB a file\n", s1, s, per_file
    printf "peak memory, --csv:    1 file %d KiB, 20000 files %d KiB: %.3f KiB a file\n", c1, c, csv_per_file
    printf "growth beyond --csv: %.3f KiB a file (goal: at most 1 KiB): %s\n", per_file - csv_per_file,
           per_file - csv_per_file <= 1 ? "met" : "MISSED"
}'
