#!/usr/bin/env bash
# The one-thread batch against LZ4's safe decoder doing the same work as a
# whole process: 960 dense files (bench/batch_files.sh) read by `pitwise -j1`
# (the text report and --json), and their LZ4 twins (each file's image packed
# by LZ4, bench/lz4_batch.cpp) read by `pitwise_lz4_batch decode`, which opens
# each twin, reads it whole, decodes it into a buffer kept from file to file
# and writes one line. So both sides pay for starting a process, opening and
# reading files and writing output, and the ratio is the tool's against the
# plainest program that reads files and decodes them; the benchmark's per-image
# LZ4 figure (pitwise_bench, lz4/dense) leaves all of that out.
#
#   bash bench/lz4_batch.sh [RUNS [OLD_TOOL]]
#
# Prints, for each command, the median over RUNS runs (11 unless given), the
# commands taking turns, pinned to one processor (taskset -c 0, or PIN=N):
#   - cpu time (user + system, /usr/bin/time) and wall time of one batch;
#   - the ratios tool / LZ4 in cpu time, text and --json, against the goal:
#     at most 2.2x.
# /usr/bin/time counts hundredths of a second and a batch takes 0.03 to 0.2 s,
# so each run times REPEAT batches one after the other (10 unless given) and
# divides. OLD_TOOL, the tool of an older build, adds its two commands.
# Uses the `bench` preset's build (build/bench), or the build directory in
# PITWISE_BENCH_BUILD; builds it when needed. The load average is printed at
# the start and the end: other work on the processor shows in the figures.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh

runs=${1:-11}
old_tool=${2:-}
pin=${PIN:-0}
repeat=${REPEAT:-10}
readonly goal=2.2 file_count=960
targets=(pitwise pitwise_make_examples pitwise_make_dense_files pitwise_lz4_batch)
. bench/batch_files.sh
batch_build "${targets[@]}"
[ -x /usr/bin/time ] || { echo "lz4_batch.sh: /usr/bin/time is missing: bash scripts/install-deps.sh" >&2; exit 1; }
command -v taskset >/dev/null || { echo "lz4_batch.sh: taskset is missing" >&2; exit 1; }
tool=$build/src/pitwise
lz4=$build/bench/pitwise_lz4_batch
if [ -n "$old_tool" ]; then
    old_tool=$(cd "$(dirname "$old_tool")" && pwd)/$(basename "$old_tool")
    [ -x "$old_tool" ] || { echo "lz4_batch.sh: no tool $old_tool" >&2; exit 2; }
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
make_batch_files "$work" "$build/tests/support/pitwise_make_examples" "$build/bench/pitwise_make_dense_files" "$file_count"
mkdir "$work/twins"
"$lz4" make "$work/files" "$work/twins"
# Names of the same length on both sides: files/000 and twins/000.
cd "$work"
mapfile -t files < <(ls -d files/*)
mapfile -t twins < <(ls -d twins/*)
if [ "${#files[@]}" -ne "$file_count" ] || [ "${#twins[@]}" -ne "$file_count" ]; then
    echo "lz4_batch.sh: ${#files[@]} files and ${#twins[@]} twins, not $file_count" >&2
    exit 1
fi

# The commands by name, each given its files at the end.
names=(text json)
declare -A command_of=([text]="$tool -j1" [json]="$tool -j1 --json" [lz4]="$lz4 decode")
if [ -n "$old_tool" ]; then
    names+=(old-text old-json)
    command_of[old-text]="$old_tool -j1"
    command_of[old-json]="$old_tool -j1 --json"
fi
names+=(lz4)
# shellcheck disable=SC2206  # a command is words
args_of() { local command=(${command_of[$1]}); if [ "$1" = lz4 ]; then command+=("${twins[@]}"); else command+=("${files[@]}"); fi; printf '%s\n' "${command[@]}"; }

# Once, not timed (and the page cache): each command's output is whole, one
# header (text), record (--json) or line (LZ4) per file, and no error.
for name in "${names[@]}"; do
    mapfile -t command < <(args_of "$name")
    "${command[@]}" >"$work/out" 2>"$work/err" || { echo "lz4_batch.sh: $name fails:" >&2; cat "$work/err" >&2; exit 1; }
    case "$name" in
        *text) count=$(grep -c '^\*\*\* .*:$' "$work/out" || true) ;;
        *json) count=$(grep -c '"status":"reported"' "$work/out" || true) ;;
        lz4) count=$(grep -c ' [0-9]*$' "$work/out" || true) ;;
    esac
    if [ "$count" -ne "$file_count" ] || [ -s "$work/err" ]; then
        echo "lz4_batch.sh: $name's output over $file_count files is not whole ($count)" >&2
        exit 1
    fi
done

echo "$file_count dense files, pinned to processor $pin, $runs runs each of $repeat batches, in turn;" \
     "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"

# run NAME: REPEAT batches of the command, pinned, in one timed shell;
# appends "WALL_S CPU_S" of one batch to $work/NAME.
run() {
    local start end command
    mapfile -t command < <(args_of "$1")
    start=$(date +%s%N)
    # shellcheck disable=SC2016  # the loop is the inner shell's
    /usr/bin/time -f '%U %S' -o "$work/usage" taskset -c "$pin" sh -c \
        'n=$1; shift; while [ "$n" -gt 0 ]; do "$@" >/dev/null || exit 1; n=$((n - 1)); done' sh "$repeat" "${command[@]}"
    end=$(date +%s%N)
    read -r user system <"$work/usage"
    awk -v w=$((end - start)) -v u="$user" -v s="$system" -v r="$repeat" \
        'BEGIN { printf "%.6f %.6f\n", w / 1e9 / r, (u + s) / r }' >>"$work/$1"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
for name in "${names[@]}"; do : >"$work/$name"; done
for _ in $(seq "$runs"); do
    for name in "${names[@]}"; do run "$name"; done
done

for name in "${names[@]}"; do
    echo "$name $(cut -d' ' -f2 "$work/$name" | median) $(cut -d' ' -f1 "$work/$name" | median)"
done | awk -v files="$file_count" -v goal="$goal" '
    { cpu[$1] = $2; wall[$1] = $3; order[NR] = $1 }
    END {
        for (i = 1; i <= NR; ++i) {
            n = order[i]
            printf "  %-8s cpu %.4f s (%.1f us a file), wall %.4f s\n", n, cpu[n], 1e6 * cpu[n] / files, wall[n]
        }
        for (i = 1; i <= NR; ++i) {
            n = order[i]
            if (n == "lz4") continue
            ratio = cpu[n] / cpu["lz4"]
            printf "  %s / lz4, cpu: %.2fx (wall %.2fx)%s\n", n, ratio, wall[n] / wall["lz4"],
                   n ~ /^old/ ? "" : sprintf(" (goal: at most %.1fx): %s", goal, ratio <= goal ? "met" : "MISSED")
        }
    }'
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
