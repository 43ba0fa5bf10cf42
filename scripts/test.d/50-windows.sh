#!/usr/bin/env bash
# Windows build with the MinGW-w64 cross compiler; its unit, end-to-end and
# Windows tests run under Wine, and the examples' reports are compared with
# those of the host build. (The zip is made and checked with the packages,
# in 60-package.sh.)
# The longest stage (a cross build, a host build, googletest from its
# sources, then the tests under Wine): a larger part of the compile jobs.
# weight: 3
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/lib.sh
started=$(date +%s)
scratch=$(mktemp -d)
finish() {
    rm -rf "$scratch"
    # The Wine server of the prefix ends by itself a few seconds after the
    # last program; wait for it so that nothing of this stage keeps running.
    [ ! -d "${WINEPREFIX:-}" ] || /usr/lib/wine/wineserver -w || true
    echo "Windows stage: $(( $(date +%s) - started )) s"
}
trap finish EXIT

# Wine stays quiet and headless, in a prefix of its own inside the build
# directory (the same one that cmake/mingw-w64.cmake gives the tests).
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEPREFIX="$PWD/build/windows/wine-prefix"
unset DISPLAY
wine=/usr/lib/wine/wine64

cmake --preset windows
# Prepared once, before the build lists the tests under Wine, so that the
# test runs do not each wait for the prefix.
[ -f "$WINEPREFIX/system.reg" ] || "$wine" wineboot --init
cmake --build --preset windows -j "$(build_jobs)"
# The preset runs a failed test a second time: on a loaded machine Wine now
# and then fails to start a test's process at all (it ends within 0.01 s,
# with no output); a fault of the code fails both runs.
ctest --preset windows
