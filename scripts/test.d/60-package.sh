#!/usr/bin/env bash
# Documentation and packages: the docs tests with groff and man present, then
# `cmake --install` into a scratch prefix and the Debian package unpacked into
# a scratch root, each installed tool run on the examples and compared with
# the build's own output.
#   PITWISE_PACKAGE_BUILD_DIR   build directory prefix (default build/package): the
#   docs tests build in <prefix>-docs, the packages in <prefix>-release (the
#   tool alone, as a user builds it)
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/lib.sh
need_build_tools
need_packages groff-base man-db dpkg-dev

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
cmake --build "$docs_build" -j "$(jobs)" --target pitwise pitwise_docs_tests
# The man page check may not skip here.
PITWISE_DOCS_STRICT=1 ctest --test-dir "$docs_build" -L docs --output-on-failure --no-tests=error

echo "--- release build without tests"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ -DPITWISE_WERROR=ON \
    -DPITWISE_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(jobs)"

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

# The installed manual page is the one in the tree, and man finds and renders it.
man_page_ok() {
    local mandir=$1
    cmp -s doc/pitwise.1 "$mandir/man1/pitwise.1" || fail "no copy of doc/pitwise.1 in $mandir/man1"
    [ "$(man --manpath="$mandir" -w pitwise)" = "$mandir/man1/pitwise.1" ] ||
        fail "man does not find pitwise(1) under $mandir"
    MANWIDTH=80 man --manpath="$mandir" pitwise >"$scratch/man.txt" 2>&1 ||
        fail "man pitwise fails with the page from $mandir"
    grep -qx 'EXIT STATUS' "$scratch/man.txt" || fail "man pitwise does not render the page from $mandir"
}

echo "--- cmake --install"
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
same_report "$prefix/bin/pitwise"
man_page_ok "$prefix/share/man"
cmp -s README.md "$prefix/share/doc/pitwise/README.md" || fail "README.md not installed in share/doc/pitwise"

echo "--- cpack -G DEB"
(cd "$build" && cpack -G DEB -B "$scratch/deb" >/dev/null)
debs=("$scratch"/deb/pitwise_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then fail "cpack made no single pitwise_*.deb"; fi
deb=${debs[0]}
basename "$deb"

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = pitwise ] || fail "package name: $(field Package)"
[ "$(field Version)" = "$(sed -n 's/^project(pitwise VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)" ] ||
    fail "package version $(field Version) is not the project's"
[ "$(field Maintainer)" = "Pitwise developers <pitwise-bugs@example.org>" ] ||
    fail "maintainer: $(field Maintainer)"
[[ "$(field Depends)" == *libc6* ]] || fail "the package does not depend on libc6: $(field Depends)"

root=$scratch/root
dpkg -x "$deb" "$root"
same_report "$root/usr/bin/pitwise"
man_page_ok "$root/usr/share/man"
cmp -s README.md "$root/usr/share/doc/pitwise/README.md" || fail "README.md not in the package"
unexpected=$(find "$root" -type f | sed "s|^$root||" | sort | grep -v -x -e /usr/bin/pitwise \
    -e /usr/share/man/man1/pitwise.1 -e /usr/share/doc/pitwise/README.md || true)
[ -z "$unexpected" ] || fail "the package holds more than expected: $unexpected"

echo "=== package checks passed"
