#!/usr/bin/env bash
# The Windows zip for players, made by packaging/make-package.sh from a
# MinGW-w64 build of its own: its list of files, the texts with CRLF line
# ends and otherwise their sources, the schema, the page and the examples as
# they are, the players' README with its section on reporting a problem, and
# pitwise.exe from the zip, run under Wine in its folder, reporting the
# examples byte for byte as a native build of the tool does.
#
#   check_zip.sh [--page FILE] --native TOOL [BUILD_DIR] [-- <cmake options>]
#     --page FILE    the web page the zip must hold (build/web/pitwise.html of
#                    the web stage); without it make-package builds the page
#                    itself, with the web preset into build/web
#     --native TOOL  a native pitwise built from the same sources (the
#                    reference for pitwise.exe)
#     BUILD_DIR      default build/package-windows; its Wine prefix is
#                    BUILD_DIR/wine-prefix unless WINEPREFIX is set
set -euo pipefail
cd "$(dirname "$0")/../.."
. tests/packaging/package_checks.sh

read_package_command_line "check_zip.sh [--page FILE] --native TOOL [BUILD_DIR] [-- <cmake options>]" \
    build/package-windows 1 "$@"
[ -x "$native" ] || fail "no native tool at $native"
jobs=${PITWISE_BUILD_JOBS:-$(nproc 2>/dev/null || echo 2)}
scratch=$(mktemp -d)
# Wine stays quiet and headless, in a prefix of its own; its server ends by
# itself a few seconds after the last program: wait for it, so that nothing
# of this check keeps running.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX=${WINEPREFIX:-$PWD/$build/wine-prefix}
unset DISPLAY
wine=/usr/lib/wine/wine64
finish() {
    rm -rf "$scratch"
    [ ! -d "$WINEPREFIX" ] || /usr/lib/wine/wineserver -w || true
}
trap finish EXIT
version=$(project_version)
top=pitwise-$version-win64

echo "--- packaging/make-package.sh zip without Emscripten stops and says what to install"
# A PATH with the few programs the script needs before it looks for
# Emscripten, Node and Python, and none of those.
mkdir "$scratch/bin"
for program in dirname sed cat nproc; do ln -s "$(command -v "$program")" "$scratch/bin/$program"; done
status=0
PATH=$scratch/bin /bin/bash packaging/make-package.sh zip --build-dir "$scratch/no-build" --out "$scratch/no-zip" \
    >"$scratch/no-emscripten.txt" 2>&1 || status=$?
[ "$status" = 1 ] || fail "make-package without Emscripten ends with status $status, not 1: $(cat "$scratch/no-emscripten.txt")"
grep -q 'apt-get install emscripten nodejs python3' "$scratch/no-emscripten.txt" &&
    grep -q -- '--page FILE' "$scratch/no-emscripten.txt" ||
    fail "make-package without Emscripten does not say what to install: $(cat "$scratch/no-emscripten.txt")"
[ ! -e "$scratch/no-zip" ] && [ ! -e "$scratch/no-build" ] || fail "make-package without Emscripten made something"

echo "--- packaging/make-package.sh zip"
bash packaging/make-package.sh zip --build-dir "$build" --out "$scratch/zip" --jobs "$jobs" "${page_option[@]}" -- "${cmake_options[@]}"
zip=$scratch/zip/$top.zip
[ -f "$zip" ] || fail "make-package made no $top.zip"

echo "--- files"
expected=(pitwise.exe README.txt LICENSE.txt READ-ME-FIRST.txt pitwise.schema.json pitwise.html)
for example in examples/*.gp3; do expected+=("$example"); done
listed=$(unzip -Z1 "$zip" | grep -v '/$' | sort)
wanted=$(printf "$top/%s\n" "${expected[@]}" | sort)
[ "$listed" = "$wanted" ] || fail "the zip holds:"$'\n'"$listed"$'\n'"expected:"$'\n'"$wanted"
unzip -q "$zip" -d "$scratch/unzipped"
unpacked=$scratch/unzipped/$top

# The texts: every line ends in CRLF, and without the CRs they are the sources.
for pair in packaging/README-players.txt:README.txt LICENSE:LICENSE.txt packaging/READ-ME-FIRST.txt:READ-ME-FIRST.txt; do
    source=${pair%%:*}
    text=$unpacked/${pair#*:}
    [ -s "$text" ] || fail "${pair#*:} is empty"
    [ "$(grep -c $'\r$' "$text")" = "$(wc -l <"$text")" ] || fail "${pair#*:} has lines without CRLF"
    sed 's/\r$//' "$text" | cmp -s - "$source" || fail "${pair#*:} is not $source"
done
# The tool's internal-error message sends its reader to the README's section
# "Reporting a problem": the players' README has one, with no address that
# cannot be reached.
grep -qx $'Reporting a problem\r' "$unpacked/README.txt" || fail "README.txt has no section \"Reporting a problem\""
if grep -q -i 'example\.org' "$unpacked"/*.txt; then fail "a text of the zip names example.org"; fi
cmp -s doc/pitwise.schema.json "$unpacked/pitwise.schema.json" || fail "the zip's schema is not doc/pitwise.schema.json"
cmp -s "$page" "$unpacked/pitwise.html" || fail "the zip's page is not $page"
# Every file and folder that READ-ME-FIRST.txt lists under "This folder
# holds:" is there.
named=$(sed 's/\r$//' "$unpacked/READ-ME-FIRST.txt" |
    awk '/^This folder holds:$/ { list = 1; next } list && /^  [^ ]/ { print $1; seen = 1; next } seen && /^$/ { exit }' |
    tr '\\' /)
[ "$(echo "$named" | wc -l)" -ge 6 ] || fail "READ-ME-FIRST.txt lists no files: $named"
for file in $named; do
    [ -e "$unpacked/$file" ] || fail "READ-ME-FIRST.txt names $file, which the zip lacks"
done
for example in examples/*.gp3; do
    cmp -s "$example" "$unpacked/$example" || fail "$example differs in the zip"
done

echo "--- pitwise.exe from the zip under Wine"
[ -f "$WINEPREFIX/system.reg" ] || "$wine" wineboot --init
(cd "$unpacked" && "$native" examples/*.gp3 >"$scratch/native.txt")
[ -s "$scratch/native.txt" ] || fail "$native printed nothing"
# The program expands the pattern itself and keeps the folder part as typed.
(cd "$unpacked" && "$wine" pitwise.exe 'examples/*.gp3' >"$scratch/zip.txt")
cmp -s "$scratch/native.txt" "$scratch/zip.txt" || fail "pitwise.exe from the zip reports the examples otherwise than $native"

echo "=== zip checks passed: $(basename "$zip")"
