#!/usr/bin/env bash
# The whole test suite under AddressSanitizer and UndefinedBehaviorSanitizer
# (clang; any report ends the test that met it). strace serves the read-only
# test.
# The slowest of the host builds: a larger part of the compile jobs.
# weight: 2
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/lib.sh
cmake --preset asan
cmake --build --preset asan -j "$(build_jobs)"
# Leak checks are on (the default); the read-only test turns them off for
# the one run it makes under strace, where they cannot work.
UBSAN_OPTIONS=print_stacktrace=1 ctest --preset asan
