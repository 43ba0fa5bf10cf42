#!/usr/bin/env bash
# The same build and tests with clang++, warnings as errors.
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/lib.sh
cmake --preset clang
cmake --build --preset clang -j "$(build_jobs)"
ctest --preset clang
