#!/usr/bin/env bash
# The cost of the machine-readable modes: the tool over the same files as a
# text report, with --json and with --csv.
#
#   bash bench/output_modes.sh [RUNS]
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
# Uses the `bench` preset's build (build/bench); builds it when needed.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
[ -x /usr/bin/time ] || { echo "output_modes.sh: /usr/bin/time is missing: bash scripts/install-deps.sh" >&2; exit 1; }

runs=${1:-7}
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$(build_jobs)" --target pitwise pitwise_make_examples >/dev/null
tool=$PWD/build/bench/src/pitwise
make_examples=$PWD/build/bench/tests/support/pitwise_make_examples

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. bench/batch_files.sh
make_batch_files "$work" "$make_examples"
cd "$work/files"
mapfile -t all < <(seq -f '%03g' 0 999)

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
    local start end got
    start=$(date +%s%N)
    MALLOC_MMAP_THRESHOLD_=131072 /usr/bin/time -f '%M' -o "$work/peak" \
        "$tool" "${option[@]}" "${all[@]:0:$n}" >"$work/out"
    end=$(date +%s%N)
    got=$(reported_count "$mode")
    if [ "$got" -ne "$n" ]; then
        echo "output_modes.sh: $mode over $n files reported $got of them" >&2
        exit 1
    fi
    echo "$(cat "$work/peak") $((end - start))"
}

"$tool" --json "${all[@]}" >/dev/null  # warm the page cache

# The modes take turns in every round, so that a change in the machine's load
# falls on all three alike; each keeps its best time and lowest peak.
declare -A peak1 peak1000 time1000
for _ in $(seq "$runs"); do
    for mode in text json csv; do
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
