#!/usr/bin/env bash
# g++ release build with warnings as errors, and the unit and end-to-end tests.
set -euo pipefail
. scripts/lib.sh
cmake --preset release
cmake --build --preset release -j "$(build_jobs)"
ctest --preset release
