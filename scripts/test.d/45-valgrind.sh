#!/usr/bin/env bash
# valgrind memcheck over the release build: the tool on the bundled examples,
# then every end-to-end test with each tool run it starts under memcheck, so
# the damaged and hostile files of those tests are read under it too (the
# tests compare the whole output and exit status, and memcheck's error exit
# status fails them). Any memcheck error or leak fails the stage. Left out:
# the read-only test (strace cannot trace a process under valgrind) and the
# test that reads a FIFO as /dev/stdin (under valgrind the tool's open of
# that FIFO blocks for minutes; the sanitizer stage runs it), and for the
# same reason the progress-line tests, whose runs a FIFO makes long.
# It builds in build/release, as stage 10 does, so it runs after it:
# needs: 10-release
# memcheck is slow: its shards of end-to-end tests, as many as its compile
# jobs, are what the stage waits on.
# weight: 3
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/lib.sh
cmake --preset release
cmake --build --preset release -j "$(build_jobs)"

build=build/release
logs="$PWD/$build/valgrind"
rm -rf "$logs"
mkdir -p "$logs"
memcheck=(valgrind -q --error-exitcode=99 --leak-check=full --show-leak-kinds=definite,indirect,possible
          --errors-for-leak-kinds=definite,indirect,possible)

failed=0
if ! "${memcheck[@]}" --log-file="$logs/examples.%p.log" "$build/src/pitwise" examples/*.gp3 >/dev/null; then
    echo "the examples failed under valgrind"
    failed=1
fi

# The end-to-end tests in shards side by side; valgrind follows each test's
# fork and exec of the tool.
shards=$(build_jobs)
pids=()
for ((i = 0; i < shards; ++i)); do
    GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$i \
        "${memcheck[@]}" --trace-children=yes --trace-children-skip='/usr/bin/python3*' --log-file="$logs/e2e.%p.log" \
        "$build/tests/pitwise_e2e_tests" --gtest_filter='-ReadOnly.*:Cli.FileReadThroughAPipe:*ProgressOnStandardError*' --gtest_brief=1 \
        >"$logs/shard-$i.out" 2>&1 &
    pids+=($!)
done
for ((i = 0; i < shards; ++i)); do
    if ! wait "${pids[$i]}"; then
        echo "end-to-end shard $i failed under valgrind:"
        cat "$logs/shard-$i.out"
        failed=1
    fi
done
for log in "$logs"/*.log; do
    if [ -s "$log" ]; then
        echo "memcheck reported in $log:"
        cat "$log"
        failed=1
    fi
done
[ "$failed" -eq 0 ]
echo "valgrind: examples and end-to-end tests clean"
