#!/usr/bin/env bash
# Makes the packages from a build of their own that compiles only what they
# hold (the program and the reader's library; no tests, fuzzers, benchmarks),
# one line of progress per step:
#
#   bash packaging/make-package.sh deb [options] [-- <cmake options>]
#       pitwise_<version>_<arch>.deb and libpitwise-dev_<version>_<arch>.deb
#       (release build installing under /usr; build dir build/package-deb)
#   bash packaging/make-package.sh zip [options] [-- <cmake options>]
#       pitwise-<version>-win64.zip (MinGW-w64 cross build with
#       cmake/mingw-w64.cmake, release; build dir build/package-windows)
#
# Options:
#   --build-dir DIR   the build directory (made and configured when needed)
#   --out DIR         where the packages go (default: the build directory)
#   --page FILE       the web page to ship (pitwise.html of a web build); without
#                     it build/web/pitwise.html is shipped when it is there
#   --no-page         ship no web page
#   --jobs N          compile jobs (default: PITWISE_BUILD_JOBS, else the number
#                     of processors)
# Options after "--" go to cmake's configure step, e.g. -DPITWISE_WERROR=ON.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
    sed -n '2,21s/^# \{0,1\}//p' "$0" >&2
    exit 2
}

[ $# -ge 1 ] || usage
kind=$1
shift
case $kind in
    deb) build=build/package-deb ;;
    zip) build=build/package-windows ;;
    *) usage ;;
esac
out=""
page=""
page_given=0
jobs=${PITWISE_BUILD_JOBS:-$(nproc 2>/dev/null || echo 2)}
cmake_options=()
while [ $# -gt 0 ]; do
    case $1 in
        --build-dir) build=${2:?--build-dir needs a directory}; shift 2 ;;
        --out) out=${2:?--out needs a directory}; shift 2 ;;
        --page) page=${2:?--page needs a file}; page_given=1; shift 2 ;;
        --no-page) page=""; page_given=1; shift ;;
        --jobs) jobs=${2:?--jobs needs a number}; shift 2 ;;
        --) shift; cmake_options=("$@"); break ;;
        *) usage ;;
    esac
done
[ -n "$out" ] || out=$build

if [ "$page_given" = 0 ] && [ -f build/web/pitwise.html ]; then
    page=build/web/pitwise.html
fi
if [ -n "$page" ]; then
    [ -f "$page" ] || { echo "make-package: no web page at $page" >&2; exit 1; }
    page=$(realpath "$page")
fi

case $kind in
    deb)
        generator=DEB
        configure=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr)
        ;;
    zip)
        generator=ZIP
        configure=(--toolchain "$PWD/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release)
        ;;
esac
configure+=(-DPITWISE_TESTS=OFF -DPITWISE_FUZZ=OFF -DPITWISE_BENCH=OFF -DPITWISE_WEB=OFF
    "-DPITWISE_WEB_PAGE=$page")

step() { echo "=== make-package $kind [$1/4] $2"; }

if [ -n "$page" ]; then shipped="web page $page"; else shipped="no web page"; fi
step 1 "configure $build ($shipped)"
mkdir -p "$build"
if ! cmake -S . -B "$build" "${configure[@]}" "${cmake_options[@]}" >"$build/configure.log" 2>&1; then
    cat "$build/configure.log" >&2
    echo "make-package: configure failed" >&2
    exit 1
fi

step 2 "build the program and the library (-j $jobs)"
cmake --build "$build" -j "$jobs" --target pitwise pitwise_reader

# cpack first builds the build's default targets, which here are only the
# two just built.
step 3 "cpack -G $generator into $out"
mkdir -p "$out"
out=$(realpath "$out")
(cd "$build" && cpack -G "$generator" -B "$out") | tee "$build/cpack.log"

step 4 "made:"
sed -n 's/^CPack: - package: \(.*\) generated\.$/\1/p' "$build/cpack.log"
