#!/usr/bin/env bash
# Builds and runs every test: installs what is missing, then each stage
# under scripts/test.d, in order.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
for stage in scripts/test.d/*.sh; do
    echo "=== $(basename "$stage")"
    bash "$stage"
done
echo "=== all test stages passed"
