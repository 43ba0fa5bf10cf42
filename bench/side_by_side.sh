#!/usr/bin/env bash
# The unpacker's and the whole path's figures of two builds, side by side in
# one run: the benchmark of each build in turn, ROUNDS times, the best rate of
# each figure kept (the machine's other work only ever slows a run down).
#
#   bash bench/side_by_side.sh OLD_BUILD_DIR [NEW_BUILD_DIR [ROUNDS]]
#
# Each build directory holds bench/pitwise_bench (a Release build with
# -DPITWISE_BENCH=ON). The old build must measure the same images: build the
# older tree with this bench/ directory in it (its sources build against the
# public header of either release, bench/reader_calls.hpp). NEW_BUILD_DIR is
# the `bench` preset's build (build/bench) unless given; ROUNDS is 7.
#
# Prints GB/s of image for unpack_body (decode), unpack_body_summed (summed),
# the checksum alone over the stored bytes, LZ4's safe decoder and the whole
# path from file bytes to report (file), for the dense images and the
# builder's realistic ones, then the goals on the dense images:
#   - summed at most 2.3x LZ4's time (new build);
#   - the checksum at most 10% over decoding alone (new build);
#   - the whole path at least 1.8x as fast as the old build's;
# and on the realistic images: summed no slower than the old build's (within
# 3%, the spread of repeated runs).
set -euo pipefail
cd "$(dirname "$0")/.."

[ $# -ge 1 ] || { echo "usage: bash bench/side_by_side.sh OLD_BUILD_DIR [NEW_BUILD_DIR [ROUNDS]]" >&2; exit 2; }
old_build=$(cd "$1" && pwd)
new_build=$(cd "${2:-build/bench}" && pwd)
rounds=${3:-7}
for build in "$old_build" "$new_build"; do
    [ -x "$build/bench/pitwise_bench" ] || { echo "side_by_side.sh: no $build/bench/pitwise_bench" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
filter='^(decode|summed|checksum|lz4|file)/(dense|saved-game-1.00|hotlap-1.13)$'

# One run of a build's benchmark; appends "NAME BYTES_PER_SECOND NS_PER_ITERATION" lines.
run_once() {
    "$1/bench/pitwise_bench" --benchmark_filter="$filter" --benchmark_min_time=0.2 \
        --benchmark_out="$work/run.csv" --benchmark_out_format=csv >/dev/null 2>"$work/stderr" ||
        { cat "$work/stderr" >&2; exit 1; }
    # name,iterations,real_time,cpu_time,time_unit,bytes_per_second,...
    awk -F, '$1 ~ /^"/ && $5 == "ns" { gsub(/"/, "", $1); print $1, $6, $3 }' "$work/run.csv" >>"$2"
}

for round in $(seq "$rounds"); do
    run_once "$old_build" "$work/old"
    run_once "$new_build" "$work/new"
    echo "round $round of $rounds done" >&2
done

# The fastest run of each figure: its rate and its time per iteration.
best() { awk '{ if (!($1 in b) || $2 > b[$1]) { b[$1] = $2; t[$1] = $3 } } END { for (n in b) print n, b[n], t[n] }' "$1" | sort; }
best "$work/old" >"$work/old-best"
best "$work/new" >"$work/new-best"

echo "Old build: $old_build"
echo "New build: $new_build"
echo "Best of $rounds runs of each, taken in turn; GB/s of image (10^9 bytes):"
join "$work/old-best" "$work/new-best" | awk '{
    printf "  %-26s old %6.2f   new %6.2f   new/old %5.2fx\n", $1, $2 / 1e9, $4 / 1e9, $4 / $2
}'
# Fields after the join: name, old rate, old time, new rate, new time.
join "$work/old-best" "$work/new-best" | awk '
    { old[$1] = $2; new[$1] = $4; old_ns[$1] = $3; new_ns[$1] = $5 }
    END {
        # An iteration of a dense figure takes each of the 24 images once.
        printf "Dense images, microseconds per image (old -> new):\n"
        split("lz4 decode summed checksum file", what, " ")
        for (i = 1; i <= 5; i++) {
            n = what[i] "/dense"
            printf "  %-9s %7.1f -> %7.1f\n", what[i], old_ns[n] / 24 / 1000, new_ns[n] / 24 / 1000
        }
        old_of_lz4 = old["lz4/dense"] / old["summed/dense"]
        printf "Goals:\n"
        printf "  summed against LZ4 on dense images: %.2fx (old %.2fx; goal at most 2.3x): %s\n",
               new["lz4/dense"] / new["summed/dense"], old_of_lz4, (new["lz4/dense"] / new["summed/dense"] <= 2.3 ? "met" : "MISSED")
        cost = new["decode/dense"] / new["summed/dense"] - 1
        printf "  the checksum over decoding alone on dense images: %+.1f%% (old %+.1f%%; goal at most 10%%): %s\n",
               100 * cost, 100 * (old["decode/dense"] / old["summed/dense"] - 1), (cost <= 0.10 ? "met" : "MISSED")
        whole = new["file/dense"] / old["file/dense"]
        printf "  whole path, file bytes to report, on dense images: %.2fx the old (goal at least 1.8x): %s\n",
               whole, (whole >= 1.8 ? "met" : "MISSED")
        split("saved-game-1.00 hotlap-1.13", real, " ")
        for (i = 1; i <= 2; i++) {
            r = new["summed/" real[i]] / old["summed/" real[i]]
            printf "  summed on %s: %.2fx the old (goal no slower): %s\n", real[i], r, (r >= 0.97 ? "met" : "MISSED")
        }
    }'
