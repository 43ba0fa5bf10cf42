#!/usr/bin/env bash
# g++ release build with warnings as errors, and the unit and end-to-end tests.
set -euo pipefail
. scripts/lib.sh
need_build_tools
need_packages strace
cmake --preset release
cmake --build --preset release -j "$(jobs)"
ctest --preset release
