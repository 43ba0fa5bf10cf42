# shellcheck shell=bash
# What the checks of the installed and packaged tool share, sourced from the
# top of the source tree by tests/packaging/check_deb.sh,
# tests/packaging/check_zip.sh and scripts/test.d/60-package.sh: failing, the
# project's version, the command line of a package check, the report of an
# installed tool, its manual page and its documents.

# fail MESSAGE...: the message on standard error, then exit status 1.
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The project's version, as CMakeLists.txt names it.
project_version() {
    sed -n 's/^#define PITWISE_VERSION_STRING "\([0-9.]*\)"$/\1/p' include/pitwise/version.hpp
}

# read_package_command_line USAGE DEFAULT_BUILD NATIVE ARGUMENT...
# Reads the command line of a package check,
#   [--page FILE] [--native TOOL] [BUILD_DIR] [-- <cmake options>]
# where --native TOOL stands in it when NATIVE is 1 (not when it is 0), and sets
#   page           the page the package must hold: FILE's full path, or
#                  without --page the one packaging/make-package.sh builds
#                  itself (build/web/pitwise.html)
#   page_option    the options that tell packaging/make-package.sh so
#   native         TOOL's full path (with --native)
#   build          BUILD_DIR, else DEFAULT_BUILD
#   cmake_options  what follows BUILD_DIR (and the "--" before it)
# Any other line prints "usage: USAGE" and exits with status 2.
# shellcheck disable=SC2034  # the variables are the sourcing script's
read_package_command_line() {
    local usage_line=$1 needs_native=$3
    build=$2
    shift 3
    page_option=()
    page=$PWD/build/web/pitwise.html
    if [ "${1:-}" = --page ]; then
        [ $# -ge 2 ] || package_usage "$usage_line"
        page=$(realpath "$2")
        page_option=(--page "$page")
        shift 2
    fi
    if [ "$needs_native" = 1 ]; then
        [ "${1:-}" = --native ] && [ $# -ge 2 ] || package_usage "$usage_line"
        native=$(realpath "$2")
        shift 2
    fi
    if [ $# -gt 0 ] && [ "$1" != -- ]; then
        build=$1
        shift
    fi
    [ "${1:-}" != -- ] || shift
    cmake_options=("$@")
}

package_usage() {
    echo "usage: $1" >&2
    exit 2
}

# same_report TOOL BUILD SCRATCH: TOOL, installed, reports on the examples
# byte for byte as BUILD/src/pitwise does (which must print something);
# SCRATCH holds both reports.
same_report() {
    local tool=$1 build=$2 scratch=$3
    local examples=(examples/*.gp3)
    "$build/src/pitwise" "${examples[@]}" >"$scratch/expected.txt"
    [ -s "$scratch/expected.txt" ] || fail "the built tool printed nothing"
    [ -x "$tool" ] || fail "no executable at $tool"
    "$tool" "${examples[@]}" >"$scratch/installed.txt"
    cmp -s "$scratch/expected.txt" "$scratch/installed.txt" ||
        fail "$tool prints another report than $build/src/pitwise"
}

# man_page_ok MANDIR BUILD RENDERED: the manual page in MANDIR is BUILD's
# (doc/pitwise.1.in with the version filled in), compressed with gzip -9n,
# and man finds it and renders it, into the file RENDERED.
man_page_ok() {
    local mandir=$1 build=$2 rendered=$3
    local page=$mandir/man1/pitwise.1.gz
    gzip -dc "$page" 2>/dev/null | cmp -s "$build/doc/pitwise.1" - || fail "no compressed copy of $build/doc/pitwise.1 in $mandir/man1"
    gzip -9nc "$build/doc/pitwise.1" | cmp -s - "$page" || fail "$page is not compressed with gzip -9n"
    [ "$(man --manpath="$mandir" -w pitwise)" = "$page" ] ||
        fail "man does not find pitwise(1) under $mandir"
    MANWIDTH=80 man --manpath="$mandir" pitwise >"$rendered" 2>&1 ||
        fail "man pitwise fails with the page from $mandir"
    grep -qx 'EXIT STATUS' "$rendered" || fail "man pitwise does not render the page from $mandir"
}

# docs_ok DOCDIR VERSION: README and the documents it links to, the licence as Debian's machine-readable
# copyright file, and the changelog (gzip -9n) whose newest entry is VERSION.
docs_ok() {
    local docdir=$1 version=$2
    cmp -s README.md "$docdir/README.md" || fail "README.md not installed in $docdir"
    local document
    for document in doc/*.md doc/*.png; do
        cmp -s "$document" "$docdir/$document" || fail "$document not installed in $docdir/doc"
    done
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
