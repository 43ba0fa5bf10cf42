#!/usr/bin/env bash
# Windows build with the MinGW-w64 cross compiler; its unit, end-to-end and
# Windows tests run under Wine, and the examples' reports are compared with
# those of the host build. Then the zip: its list of files, CRLF texts, and
# the program from it reporting the examples byte for byte as the host build.
set -euo pipefail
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
ctest --preset windows

echo "--- cpack -G ZIP"
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
version=$(sed -n 's/^project(pitwise VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
top=pitwise-$version-win64
(cd build/windows && cpack -G ZIP -B "$scratch/zip" >/dev/null)
zip=$scratch/zip/$top.zip
[ -f "$zip" ] || fail "cpack made no $top.zip"
listed=$(unzip -Z1 "$zip" | grep -v '/$' | sort)
expected=$(printf '%s\n' pitwise.exe README.txt LICENSE.txt READ-ME-FIRST.txt examples/hotlap-100.gp3 \
    examples/hotlap-113.gp3 examples/qualifying-113.gp3 examples/race-100.gp3 | sed "s|^|$top/|" | sort)
[ "$listed" = "$expected" ] || fail "the zip holds:"$'\n'"$listed"$'\n'"expected:"$'\n'"$expected"
unzip -q "$zip" -d "$scratch/unzipped"
unpacked=$scratch/unzipped/$top
# The texts: every line ends in CRLF, and without the CRs they are the sources.
for pair in README.md:README.txt LICENSE:LICENSE.txt packaging/READ-ME-FIRST.txt:READ-ME-FIRST.txt; do
    source=${pair%%:*}
    text=$unpacked/${pair#*:}
    [ "$(grep -c $'\r$' "$text")" = "$(wc -l <"$text")" ] || fail "${pair#*:} has lines without CRLF"
    sed 's/\r$//' "$text" | cmp -s - "$source" || fail "${pair#*:} is not $source"
done
for example in examples/*.gp3; do
    cmp -s "$example" "$unpacked/$example" || fail "$example differs in the zip"
done
# The program of the zip, run in its folder, against the host build of the
# Windows tests (tests/windows/CMakeLists.txt builds it).
host=$PWD/build/windows/tests/windows/host/src/pitwise
[ -x "$host" ] || fail "no host build at $host"
(cd "$unpacked" && "$host" examples/*.gp3 >"$scratch/host.txt")
# The program expands the pattern itself and keeps the folder part as typed.
(cd "$unpacked" && "$wine" pitwise.exe 'examples/*.gp3' >"$scratch/zip.txt")
cmp -s "$scratch/host.txt" "$scratch/zip.txt" || fail "pitwise.exe from the zip reports the examples otherwise than the host build"
echo "=== zip checks passed: $(basename "$zip")"
