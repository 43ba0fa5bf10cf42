#!/usr/bin/env bash
# Every core across files: 10,000 dense files (bench/batch_files.sh) read
# with the default jobs and with -j1, side by side in one run, each figure
# the median of RUNS runs (7 unless given), the two taking turns:
#   - wall and cpu time (user + system) with every processor the process may use;
#   - the same pinned to one processor (taskset -c 0): the default jobs there are 1;
#   - peak resident memory (/usr/bin/time).
# Goals: the default's wall time at most 1/8 of -j1's on 15 processors;
# pinned, the default no slower than -j1 (within 5%, the noise of a run);
# peak memory at most -j1's plus the workers' buffers and 1 MiB (the
# buffers: the largest file and image times the jobs, each in whole pages
# as the system hands them out, printed beside it).
# FORM is the output (default --json; --csv, --board work too).
#
#   bash bench/jobs.sh [RUNS [FORM]]
#
# Uses the `bench` preset's build (build/bench), or the build directory in
# PITWISE_BENCH_BUILD; builds it when needed. Note the machine's load
# (printed first): other work on the processors shows in the wall times.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh

runs=${1:-7}
form=${2:---json}
targets=(pitwise pitwise_make_examples pitwise_make_dense_files)
. bench/batch_files.sh
batch_build "${targets[@]}"
[ -x /usr/bin/time ] || { echo "jobs.sh: /usr/bin/time is missing: bash scripts/install-deps.sh" >&2; exit 1; }
command -v taskset >/dev/null || { echo "jobs.sh: taskset is missing" >&2; exit 1; }
tool=$build/src/pitwise

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
make_batch_files "$work" "$build/tests/support/pitwise_make_examples" "$build/bench/pitwise_make_dense_files" 10000
cd "$work/files"
mapfile -t names < <(ls)
# shellcheck disable=SC2086  # the form is words
"$tool" $form "${names[@]}" >/dev/null || true  # the page cache
largest_file=$(ls -l "$work"/kinds | awk 'NR > 1 && $5 > m { m = $5 } END { print m }')

page=$(getconf PAGESIZE)
echo "$(nproc) processors; load average $(cut -d' ' -f1-3 /proc/loadavg); $runs runs each, $form, ${#names[@]} files"

# run PIN JOBS: one run; prints "WALL_NS CPU_S PEAK_KIB". PIN is "" or a
# processor list for taskset; JOBS is "" (the default) or -jN.
run() {
    local pin=$1 jobs=$2 start end
    local command=("$tool")
    [ -z "$jobs" ] || command+=("$jobs")
    # shellcheck disable=SC2206  # the form is words
    command+=($form "${names[@]}")
    [ -z "$pin" ] || command=(taskset -c "$pin" "${command[@]}")
    start=$(date +%s%N)
    /usr/bin/time -f '%U %S %M' -o "$work/usage" "${command[@]}" >"$work/out" || [ $? -eq 2 ]
    end=$(date +%s%N)
    read -r user system peak <"$work/usage"
    echo "$((end - start)) $(awk -v u="$user" -v s="$system" 'BEGIN { print u + s }') $peak"
}

# side_by_side PIN: RUNS pairs, default and -j1 in turn; prints the medians.
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
side_by_side() {
    local pin=$1
    : >"$work/default"
    : >"$work/one"
    for _ in $(seq "$runs"); do
        run "$pin" "" >>"$work/default"
        run "$pin" -j1 >>"$work/one"
    done
    for kind in default one; do
        echo "$kind $(cut -d' ' -f1 "$work/$kind" | median) $(cut -d' ' -f2 "$work/$kind" | median) $(cut -d' ' -f3 "$work/$kind" | median)"
    done
}

jobs=$(nproc)
# -j1 against the default's output, once: the same bytes.
# shellcheck disable=SC2086
cmp <("$tool" $form "${names[@]}") <("$tool" -j1 $form "${names[@]}") || { echo "jobs.sh: the outputs differ" >&2; exit 1; }

side_by_side "" >"$work/all"
side_by_side 0 >"$work/pinned"
awk -v jobs="$jobs" -v file="$largest_file" -v page="$page" '
    FILENAME ~ /all$/ { wall[$1] = $2; cpu[$1] = $3; peak[$1] = $4 }
    FILENAME ~ /pinned$/ { pwall[$1] = $2; pcpu[$1] = $3 }
    function pages(bytes) { return int((bytes + 16 + page - 1) / page) }
    END {
        printf "  every processor: default %.1f ms wall, %.2f s cpu; -j1 %.1f ms wall, %.2f s cpu\n",
               wall["default"] / 1e6, cpu["default"], wall["one"] / 1e6, cpu["one"]
        ratio = wall["default"] / wall["one"]
        printf "    wall, default / -j1: %.3f (1/%.1f; goal: at most 1/8 on 15 processors): %s\n", ratio, 1 / ratio,
               ratio <= 0.125 ? "met" : "MISSED"
        printf "  pinned to processor 0: default %.1f ms wall, %.2f s cpu; -j1 %.1f ms wall, %.2f s cpu\n",
               pwall["default"] / 1e6, pcpu["default"], pwall["one"] / 1e6, pcpu["one"]
        pratio = pwall["default"] / pwall["one"]
        printf "    wall, default / -j1: %.3f (goal: no slower, within 5%%): %s\n", pratio, pratio <= 1.05 ? "met" : "MISSED"
        # A worker holds a file buffer and an image buffer: the largest file
        # and the largest image (a 1.13 saved game, 328,768 bytes), each in
        # the pages it touches: its bytes and a header of 16
        # bytes that the allocator adds, rounded up to whole pages.
        buffers = jobs * (pages(file) + pages(328768)) * page / 1024
        printf "  peak memory: default %d KiB, -j1 %d KiB: %+d KiB (goal: at most %d jobs x buffers + 1 MiB = %d KiB): %s\n",
               peak["default"], peak["one"], peak["default"] - peak["one"], jobs, buffers + 1024,
               peak["default"] - peak["one"] <= buffers + 1024 ? "met" : "MISSED"
    }' "$work/all" "$work/pinned"
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
