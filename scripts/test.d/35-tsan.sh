#!/usr/bin/env bash
# The command line's threads under ThreadSanitizer (clang): the tool, the
# unit tests of the ordered loop and the end-to-end tests that run the tool
# with several jobs (every form, -j2 to -j64, -j8 among them), then one -j8
# run of each form over the bundled examples, many times over. Any report
# fails the stage.
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/lib.sh
cmake --preset tsan
cmake --build --preset tsan -j "$(build_jobs)"
export TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1"
ctest --preset tsan
tool=build/tsan/src/pitwise
files=()
for _ in $(seq 8); do files+=(examples/*.gp3); done
for form in "" --json --csv --board "--board --html"; do
    # shellcheck disable=SC2086 # the form is words
    cmp <("$tool" -j1 $form "${files[@]}") <("$tool" -j8 $form "${files[@]}")
done
echo "tsan: -j8 runs clean and equal to -j1"
