#!/usr/bin/env bash
# Builds and runs every test: each stage under scripts/test.d, in order.
set -euo pipefail
cd "$(dirname "$0")/.."
for stage in scripts/test.d/*.sh; do
    echo "=== $(basename "$stage")"
    bash "$stage"
done
echo "=== all test stages passed"
