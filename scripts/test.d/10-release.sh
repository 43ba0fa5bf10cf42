#!/usr/bin/env bash
# g++ release build with warnings as errors, and the unit and end-to-end tests.
# Stages 45 and 70 wait for this build: a larger part of the compile jobs.
# weight: 3
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/lib.sh
cmake --preset release
cmake --build --preset release -j "$(build_jobs)"
ctest --preset release
