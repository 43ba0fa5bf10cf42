#!/usr/bin/env bash
# The same build and tests with clang++, warnings as errors.
set -euo pipefail
. scripts/lib.sh
need_build_tools
need_packages clang
cmake --preset clang
cmake --build --preset clang -j "$(jobs)"
ctest --preset clang
