#!/usr/bin/env bash
# Every core across files: 10,000 dense files (bench/batch_files.sh) read
# with the default jobs and with -j1, side by side in one run, each figure
# the median of RUNS runs (7 unless given), the two taking turns:
#   - wall and cpu time (user + system) with every processor the process may use;
#   - the same pinned to one processor (taskset -c 0): the default jobs there are 1;
#   - peak resident memory (/usr/bin/time);
#   - the bound no parallelism within one process can pass on this machine:
#     as many separate -j1 processes as processors, started at once, each
#     over its share of the files in turn (wall from the first start to the
#     last end, cpu summed), beside the default and -j1.
# Goals: the default's wall time at most 1/8 of -j1's on 15 processors;
# pinned, the default no slower than -j1 (within 5%, the noise of a run);
# peak memory at most -j1's plus the workers' buffers and 1 MiB (the
# buffers: the largest file and image times the jobs, each in whole pages
# as the system hands them out, printed beside it).
# FORM is the output (default --json; --csv, --board work too). Beside each
# the median of the waits (the times a thread of the run gave up its
# processor to wait: a lock, a condition, a read), summed over the separate
# processes. With PITWISE_JOBS_BEFORE naming another build of the tool (the
# build before a change), its default jobs take their turn as well.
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
before=${PITWISE_JOBS_BEFORE:-}
[ -z "$before" ] || [ -x "$before" ] || { echo "jobs.sh: PITWISE_JOBS_BEFORE: no program $before" >&2; exit 1; }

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

# run PIN JOBS [TOOL]: one run; prints "WALL_NS CPU_S PEAK_KIB WAITS". PIN
# is "" or a processor list for taskset; JOBS is "" (the default) or -jN.
run() {
    local pin=$1 jobs=$2 start end
    local command=("${3:-$tool}")
    [ -z "$jobs" ] || command+=("$jobs")
    # shellcheck disable=SC2206  # the form is words
    command+=($form "${names[@]}")
    [ -z "$pin" ] || command=(taskset -c "$pin" "${command[@]}")
    start=$(date +%s%N)
    /usr/bin/time -f '%U %S %M %w' -o "$work/usage" "${command[@]}" >"$work/out" || [ $? -eq 2 ]
    end=$(date +%s%N)
    read -r user system peak waits <"$work/usage"
    echo "$((end - start)) $(awk -v u="$user" -v s="$system" 'BEGIN { print u + s }') $peak $waits"
}

# run_split: one run of $jobs separate -j1 processes started at once, each
# over its share of the names (in order, a share each); prints "WALL_NS
# CPU_S PEAK_KIB WAITS", the cpu and the waits summed and the peak the
# largest of one process.
run_split() {
    local start end part count=${#names[@]} pids=()
    start=$(date +%s%N)
    for part in $(seq 0 $((jobs - 1))); do
        local first=$((part * count / jobs)) last=$(((part + 1) * count / jobs))
        # shellcheck disable=SC2086  # the form is words
        /usr/bin/time -f '%U %S %M %w' -o "$work/usage.$part" \
            "$tool" -j1 $form "${names[@]:first:last - first}" >"$work/out.$part" &
        pids+=($!)
    done
    for part in "${!pids[@]}"; do wait "${pids[$part]}" || [ $? -eq 2 ]; done
    end=$(date +%s%N)
    echo "$((end - start)) $(cat "$work"/usage.* | awk '{ cpu += $1 + $2; if ($3 > peak) peak = $3; waits += $4 } END { print cpu, peak, waits }')"
}

# side_by_side PIN: RUNS rounds, default and -j1 in turn (and, unpinned, the
# separate processes); prints the medians.
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
side_by_side() {
    local pin=$1
    : >"$work/default"
    : >"$work/one"
    : >"$work/split"
    : >"$work/before"
    local kinds=(default one)
    [ -n "$pin" ] || kinds+=(split)
    [ -n "$pin" ] || [ -z "$before" ] || kinds+=(before)
    for _ in $(seq "$runs"); do
        run "$pin" "" >>"$work/default"
        run "$pin" -j1 >>"$work/one"
        [ -n "$pin" ] || run_split >>"$work/split"
        [ -n "$pin" ] || [ -z "$before" ] || run "" "" "$before" >>"$work/before"
    done
    for kind in "${kinds[@]}"; do
        echo "$kind $(for field in 1 2 3 4; do cut -d' ' -f$field "$work/$kind" | median; done | tr '\n' ' ')"
    done
}

jobs=$(nproc)
# -j1 against the default's output, once: the same bytes.
# shellcheck disable=SC2086
cmp <("$tool" $form "${names[@]}") <("$tool" -j1 $form "${names[@]}") || { echo "jobs.sh: the outputs differ" >&2; exit 1; }

side_by_side "" >"$work/all"
side_by_side 0 >"$work/pinned"
awk -v jobs="$jobs" -v file="$largest_file" -v page="$page" '
    FILENAME ~ /all$/ { wall[$1] = $2; cpu[$1] = $3; peak[$1] = $4; waits[$1] = $5 }
    FILENAME ~ /pinned$/ { pwall[$1] = $2; pcpu[$1] = $3 }
    function pages(bytes) { return int((bytes + 16 + page - 1) / page) }
    END {
        printf "  every processor: default %.1f ms wall, %.2f s cpu; -j1 %.1f ms wall, %.2f s cpu\n",
               wall["default"] / 1e6, cpu["default"], wall["one"] / 1e6, cpu["one"]
        ratio = wall["default"] / wall["one"]
        printf "    wall, default / -j1: %.3f (1/%.1f; goal: at most 1/8 on 15 processors): %s\n", ratio, 1 / ratio,
               ratio <= 0.125 ? "met" : "MISSED"
        printf "  %d separate -j1 processes, a share each: %.1f ms wall, %.2f s cpu; these / -j1: %.3f (1/%.1f); default / these: %.3f\n",
               jobs, wall["split"] / 1e6, cpu["split"], wall["split"] / wall["one"], wall["one"] / wall["split"],
               wall["default"] / wall["split"]
        printf "    waits: default %d, %d separate processes %d, -j1 %d\n", waits["default"], jobs, waits["split"], waits["one"]
        if ("before" in wall)
            printf "  the build before, default jobs: %.1f ms wall, %.2f s cpu, %d KiB, %d waits; default / before: wall %.3f, cpu %.3f\n",
                   wall["before"] / 1e6, cpu["before"], peak["before"], waits["before"], wall["default"] / wall["before"],
                   cpu["default"] / cpu["before"]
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
