#!/usr/bin/env bash
# The web page: the reader compiled to WebAssembly with Emscripten into one
# HTML file (build/web/pitwise.html), then its tests in headless Chromium,
# which compare what the page shows and saves with the native tool of stage
# 10 (build/release/src/pitwise). Emscripten, Chromium and Node come from
# scripts/install-deps.sh; puppeteer-core from the npm registry, by the lock
# file, with no browser download.
# needs: 10-release
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/lib.sh

test -x build/release/src/pitwise || { echo "70-web: build/release/src/pitwise is missing: run stage 10 first" >&2; exit 1; }
cmake --preset web
cmake --build --preset web -j "$(build_jobs)"
(cd tests/web && npm ci --no-audit --no-fund)
ctest --preset web
