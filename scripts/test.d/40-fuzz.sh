#!/usr/bin/env bash
# The libFuzzer targets (clang, ASan + UBSan): build them, make the seed
# corpus with the test-file builder, replay it and any saved regressions
# (fuzz/regressions/<target>/) through both targets, then fuzz each target
# for FUZZ_SECONDS (60 by default), both at once. Any finding (a
# crash, a broken property, a sanitizer report, a hang) fails the stage and
# leaves the input under build/fuzz/artifacts.
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/lib.sh
cmake --preset fuzz
cmake --build --preset fuzz -j "$(build_jobs)"

build=build/fuzz
seconds=${FUZZ_SECONDS:-60}
rm -rf "$build/seeds" "$build/corpus" "$build/artifacts"
"$build/fuzz/pitwise_fuzz_seeds" "$build/seeds"
mkdir -p "$build/artifacts"

# Inputs longer than the largest seed (a stored 1.13 saved game) add nothing
# for the load target; the unpacker needs a few thousand bytes to reach its fast paths.
declare -A max_len=([unpack]=32768 [load]=400000)
pids=()
for target in unpack load; do
    regressions=()
    [ -d "fuzz/regressions/$target" ] && regressions=("fuzz/regressions/$target")
    "$build/fuzz/pitwise_replay_$target" "$build/seeds/$target" "${regressions[@]}"
    mkdir -p "$build/corpus/$target"
    "$build/fuzz/pitwise_fuzz_$target" -max_total_time="$seconds" -dict=fuzz/gp3.dict \
        -max_len="${max_len[$target]}" -timeout=30 -print_final_stats=1 \
        -artifact_prefix="$build/artifacts/$target-" \
        "$build/corpus/$target" "$build/seeds/$target" >"$build/fuzz-$target.log" 2>&1 &
    pids+=("$target:$!")
done

failed=0
for entry in "${pids[@]}"; do
    target=${entry%%:*}
    if wait "${entry#*:}"; then
        echo "fuzz $target: $(grep -E '^stat::number_of_executed_units' "$build/fuzz-$target.log" | awk '{print $2}') executions, no finding"
    else
        echo "fuzz $target: FINDING (log: $build/fuzz-$target.log)"
        tail -n 60 "$build/fuzz-$target.log"
        failed=1
    fi
done
if [ "$failed" -ne 0 ]; then
    echo "inputs that show the findings:"
    ls -l "$build/artifacts"
    exit 1
fi
