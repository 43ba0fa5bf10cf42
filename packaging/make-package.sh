#!/usr/bin/env bash
# Makes the packages from a build of their own that compiles only what they
# hold (the program and the reader's library; no tests, fuzzers, benchmarks),
# one line of progress per step. Both hold the web page pitwise.html, which
# their texts name (the zip's READ-ME-FIRST.txt, the manual page): it is
# built here with the web preset (build/web, Debian's Emscripten) unless
# --page gives one; without Emscripten the script stops and says what to
# install. No package is made without its page.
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
#   --page FILE       the web page to ship (pitwise.html of a web build), in
#                     place of building it
#   --jobs N          compile jobs (default: PITWISE_BUILD_JOBS, else the number
#                     of processors)
# Options after "--" go to cmake's configure step, e.g. -DPITWISE_WERROR=ON.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
    sed -n '2,25s/^# \{0,1\}//p' "$0" >&2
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
jobs=${PITWISE_BUILD_JOBS:-$(nproc 2>/dev/null || echo 2)}
cmake_options=()
while [ $# -gt 0 ]; do
    case $1 in
        --build-dir) build=${2:?--build-dir needs a directory}; shift 2 ;;
        --out) out=${2:?--out needs a directory}; shift 2 ;;
        --page) page=${2:?--page needs a file}; shift 2 ;;
        --jobs) jobs=${2:?--jobs needs a number}; shift 2 ;;
        --) shift; cmake_options=("$@"); break ;;
        *) usage ;;
    esac
done
[ -n "$out" ] || out=$build

# The page is built with the web preset, whose toolchain file is Debian's
# Emscripten; emcc runs on Node, and the page is put together by Python.
web_page=build/web/pitwise.html
emscripten_toolchain=$(sed -n 's|^ *"toolchainFile": "\(/[^"]*[Ee]mscripten[^"]*\)".*|\1|p' CMakePresets.json)
missing=()
if [ -z "$page" ]; then
    [ -n "$emscripten_toolchain" ] && [ -f "$emscripten_toolchain" ] && command -v emcc >/dev/null ||
        missing+=(emscripten)
    command -v node >/dev/null || missing+=(nodejs)
    command -v python3 >/dev/null || missing+=(python3)
fi
if [ ${#missing[@]} -gt 0 ]; then
    cat >&2 <<EOT
make-package: the $kind holds the web page pitwise.html, which is built here
with Emscripten, and this system lacks: ${missing[*]}.
Install it (Debian: sudo apt-get install ${missing[*]}; or bash scripts/install-deps.sh),
or give --page FILE, a pitwise.html built before.
EOT
    exit 1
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
configure+=(-DPITWISE_TESTS=OFF -DPITWISE_FUZZ=OFF -DPITWISE_BENCH=OFF -DPITWISE_WEB=OFF)

steps=4
[ -n "$page" ] || steps=5
step_number=0
step() {
    step_number=$((step_number + 1))
    echo "=== make-package $kind [$step_number/$steps] $1"
}

if [ -z "$page" ]; then
    step "build the web page $web_page (cmake --preset web, -j $jobs)"
    mkdir -p build/web
    if ! cmake --preset web >build/web/make-package-configure.log 2>&1; then
        cat build/web/make-package-configure.log >&2
        echo "make-package: configuring the web build failed" >&2
        exit 1
    fi
    cmake --build --preset web -j "$jobs" --target pitwise_page
    [ -f "$web_page" ] || { echo "make-package: the web build made no $web_page" >&2; exit 1; }
    page=$(realpath "$web_page")
fi

step "configure $build (web page $page)"
configure+=("-DPITWISE_WEB_PAGE=$page")
mkdir -p "$build"
if ! cmake -S . -B "$build" "${configure[@]}" "${cmake_options[@]}" >"$build/configure.log" 2>&1; then
    cat "$build/configure.log" >&2
    echo "make-package: configure failed" >&2
    exit 1
fi

step "build the program and the library (-j $jobs)"
cmake --build "$build" -j "$jobs" --target pitwise pitwise_reader

# cpack first builds the build's default targets, which here are only the
# two just built.
step "cpack -G $generator into $out"
mkdir -p "$out"
out=$(realpath "$out")
(cd "$build" && cpack -G "$generator" -B "$out") | tee "$build/cpack.log"

step "made:"
sed -n 's/^CPack: - package: \(.*\) generated\.$/\1/p' "$build/cpack.log"
