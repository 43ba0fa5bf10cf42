#!/usr/bin/env bash
# Documentation and packages: the docs tests with groff and man present, then
# `cmake --install` into a scratch prefix (and a program built against the
# installed library: tests/install/), the Debian packages and the Windows zip
# for players (tests/packaging/), each installed tool run on the examples and
# compared with the build's own output; lintian checks the packages. The
# packages ship the web page of stage 70.
#   PITWISE_PACKAGE_BUILD_DIR   build directory prefix (default build/package): the
#   docs tests build in <prefix>-docs, the packages in <prefix>-release (the
#   tool alone, as a user builds it)
# needs: 70-web
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/lib.sh

dir_prefix=${PITWISE_PACKAGE_BUILD_DIR:-build/package}
docs_build=$dir_prefix-docs
build=$dir_prefix-release
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

echo "--- docs tests"
cmake -S . -B "$docs_build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ -DPITWISE_WERROR=ON >/dev/null
# Only what the docs tests use; the other stages build and run everything else.
cmake --build "$docs_build" -j "$(build_jobs)" --target pitwise pitwise_docs_tests
# The man page check may not skip here.
PITWISE_DOCS_STRICT=1 ctest --test-dir "$docs_build" -L docs --output-on-failure --no-tests=error

echo "--- release build without tests"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ -DPITWISE_WERROR=ON \
    -DPITWISE_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(build_jobs)"

# What the built tool prints for the examples: the reference for both installs.
examples=(examples/*.gp3)
"$build/src/pitwise" "${examples[@]}" >"$scratch/expected.txt"
[ -s "$scratch/expected.txt" ] || fail "the built tool printed nothing"

# Runs an installed tool on the examples and compares with the build's output.
same_report() {
    local tool=$1
    [ -x "$tool" ] || fail "no executable at $tool"
    "$tool" "${examples[@]}" >"$scratch/installed.txt"
    cmp -s "$scratch/expected.txt" "$scratch/installed.txt" ||
        fail "$tool prints another report than $build/src/pitwise"
}

# The installed manual page is the build's (doc/pitwise.1.in with the version
# filled in), compressed with gzip -9n, and man finds and renders it.
man_page_ok() {
    local mandir=$1
    local page=$mandir/man1/pitwise.1.gz
    gzip -dc "$page" 2>/dev/null | cmp -s "$build/doc/pitwise.1" - || fail "no compressed copy of $build/doc/pitwise.1 in $mandir/man1"
    gzip -9nc "$build/doc/pitwise.1" | cmp -s - "$page" || fail "$page is not compressed with gzip -9n"
    [ "$(man --manpath="$mandir" -w pitwise)" = "$page" ] ||
        fail "man does not find pitwise(1) under $mandir"
    MANWIDTH=80 man --manpath="$mandir" pitwise >"$scratch/man.txt" 2>&1 ||
        fail "man pitwise fails with the page from $mandir"
    grep -qx 'EXIT STATUS' "$scratch/man.txt" || fail "man pitwise does not render the page from $mandir"
}

# README, the licence as Debian's machine-readable copyright file, and the
# changelog (gzip -9n) whose newest entry is the project's version.
docs_ok() {
    local docdir=$1
    cmp -s README.md "$docdir/README.md" || fail "README.md not installed in $docdir"
    head -1 "$docdir/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
        fail "$docdir/copyright is not in the machine-readable format"
    # The licence text of LICENSE, word for word, after "License: Expat".
    diff <(sed -n '/^Permission/,$p' LICENSE | tr -s ' \n' '  ') \
        <(sed -n '/^License: Expat/,$p' "$docdir/copyright" | sed '1d; s/^ \.$//; s/^ //' | tr -s ' \n' '  ') >/dev/null ||
        fail "$docdir/copyright does not hold the licence of LICENSE"
    grep -q "^Copyright: 2026 the Pitwise developers$" "$docdir/copyright" || fail "no copyright line in $docdir/copyright"
    [ "$(gzip -dc "$docdir/changelog.gz" | head -1)" = "pitwise ($version) unstable; urgency=medium" ] ||
        fail "the changelog's newest entry is not version $version"
}

version=$(sed -n 's/^project(pitwise VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

echo "--- cmake --install"
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
same_report "$prefix/bin/pitwise"
man_page_ok "$prefix/share/man"
docs_ok "$prefix/share/doc/pitwise"
bash tests/install/check_install.sh "$dir_prefix-install" -- -DCMAKE_CXX_COMPILER=g++ -DPITWISE_WERROR=ON

bash tests/packaging/check_deb.sh --page build/web/pitwise.html "$dir_prefix-deb" -- -DCMAKE_CXX_COMPILER=g++ -DPITWISE_WERROR=ON
bash tests/packaging/check_zip.sh --page build/web/pitwise.html --native "$build/src/pitwise" "$dir_prefix-windows" -- -DPITWISE_WERROR=ON

echo "=== package checks passed"
