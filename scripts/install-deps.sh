#!/usr/bin/env bash
# Installs every Debian package that building and testing need, once, before
# anything else runs. The README's two commands and .ci/run call it; the test
# stages only build and test.
#
#   bash scripts/install-deps.sh          everything the test stages need
#   bash scripts/install-deps.sh --build  only what building the tool needs
set -euo pipefail

build_packages=(cmake g++ make libgtest-dev libxxhash-dev)  # xxHash: the image digest, header-only
test_packages=(
    strace                              # read-only check
    clang libclang-rt-dev               # clang build, sanitizers, fuzzers
    valgrind
    g++-mingw-w64-x86-64 wine64 googletest   # Windows build and its tests
    groff-base man-db dpkg-dev lintian unzip # docs and packages
    python3 python3-jsonschema          # JSON Schema validation of --json
    locales                             # the sources localedef makes de_DE.UTF-8 from (locale test)
    libc-l10n                           # the C library's messages in German (locale test)
    emscripten chromium nodejs          # web page and its browser tests
    libbenchmark-dev liblz4-dev time    # benchmarks
)

packages=("${build_packages[@]}")
[ "${1:-}" = "--build" ] || packages+=("${test_packages[@]}")

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
