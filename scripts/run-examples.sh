#!/usr/bin/env bash
# Builds the tool and runs it on the bundled example files.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
bash scripts/install-deps.sh --build
cmake --preset release >/dev/null
cmake --build --preset release -j "$(build_jobs)" --target pitwise
build/release/src/pitwise examples/*.gp3
