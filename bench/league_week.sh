#!/usr/bin/env bash
# The cost of the organiser's week: pitwise --board with an entrants file of
# 1,000 rows and five rules against pitwise --csv, both over the same 10,000
# files found with -r in 1,000 senders' folders of 10 files each.
#
#   bash bench/league_week.sh [RUNS [BUILD_DIR]]
#
# Prints the wall time of both (best of RUNS runs, 5 unless given) and their
# ratio (goal: the board at most 1.15x --csv), and the board's peak resident
# memory (/usr/bin/time) over one sender's folder and over all 1,000: the
# growth per file (goal: at most 1 KiB). The files are the builder's
# realistic images in turn (bench/batch_files.sh); the entrants file names
# each folder's sender, and the rules are a track, two --require rules on
# numbers, one on text and an aid rule, so every file goes through every
# check. Every run's output is checked: a row, or a line, per file.
# Uses the `bench` preset's build (build/bench), or the Release build BUILD_DIR.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
. bench/measure.sh
need_time league_week.sh

runs=${1:-5}
bench_build league_week.sh "${2:-}"

bench_files "$make_examples"  # $work/files: 000 to 999
mkdir "$work/week"
for sender in $(seq -f '%03g' 0 999); do
    mkdir "$work/week/s$sender"
    for k in $(seq 0 9); do
        ln "$work/files/$(printf '%03d' $(( (10#$sender * 10 + k) % 1000 )))" "$work/week/s$sender/lap$k.gp3"
    done
done
{
    echo "entrant,driver,folder"
    for sender in $(seq -f '%03g' 0 999); do echo "Sender $sender,,s$sender"; done
} >"$work/entrants.csv"
cat >"$work/league.rules" <<'RULES'
--entrants entrants.csv
--track spa
--require frame_rate>=25
--require power_bhp<=900
--require weather=realistic
--allow-aids F1,F2,F3,F4,F5,F6,F7,F8
RULES
cd "$work"

# How many files the output accounts for: CSV rows, or the board's lines
# naming a lap file.
file_count() {
    case "$1" in
        csv) grep -c $'^week/s.*\r$' "$work/out" || true ;;
        board) grep -c 'lap[0-9]\.gp3' "$work/out" || true ;;
    esac
}

run_once() {  # MODE FOLDER FILES
    local mode=$1 folder=$2 n=$3 args=()
    case "$mode" in csv) args=(--csv) ;; board) args=(--board --rules league.rules) ;; esac
    measured_run league_week.sh file_count "$mode" "$n" "$tool" "${args[@]}" -r "$folder"
}

"$tool" --csv -r week >/dev/null  # warm the page cache
declare -A best=([csv]=0 [board]=0) peak_all=([board]=0) peak_one=([board]=0)
for _ in $(seq "$runs"); do
    for mode in csv board; do
        read -r peak ns < <(run_once "$mode" week 10000)
        if [ "${best[$mode]}" -eq 0 ] || [ "$ns" -lt "${best[$mode]}" ]; then best[$mode]=$ns; fi
        if [ "$mode" = board ]; then
            if [ "${peak_all[board]}" -eq 0 ] || [ "$peak" -lt "${peak_all[board]}" ]; then peak_all[board]=$peak; fi
            read -r peak _ < <(run_once board week/s000 10)
            if [ "${peak_one[board]}" -eq 0 ] || [ "$peak" -lt "${peak_one[board]}" ]; then peak_one[board]=$peak; fi
        fi
    done
done

awk -v tc="${best[csv]}" -v tb="${best[board]}" -v b1="${peak_one[board]}" -v b="${peak_all[board]}" 'BEGIN {
    ratio = tb / tc
    printf "10000 files: --csv %.1f ms, --board with 1000 entrants and five rules %.1f ms: %.2fx (goal: at most 1.15): %s\n",
           tc / 1e6, tb / 1e6, ratio, ratio <= 1.15 ? "met" : "MISSED"
    per_file = (b - b1) / 9990
    printf "peak memory, --board: 10 files %d KiB, 10000 files %d KiB: %.2f KiB a file (goal: at most 1 KiB): %s\n",
           b1, b, per_file, per_file <= 1 ? "met" : "MISSED"
}'
