#!/usr/bin/env bash
# Documentation and packages: the docs tests with groff and man present, then
# `cmake --install` into a scratch prefix (and a program built against the
# installed library: tests/install/), the Debian packages and the Windows zip
# for players (tests/packaging/), each installed tool run on the examples and
# compared with the build's own output; lintian checks the packages. The
# packages ship the web page of stage 70: the Debian packages are given it,
# and the zip's make-package builds it itself in stage 70's build/web, which
# is up to date, so that the page is not compiled twice.
#   PITWISE_PACKAGE_BUILD_DIR   build directory prefix (default build/package): the
#   docs tests build in <prefix>-docs, the packages in <prefix>-release (the
#   tool alone, as a user builds it)
#   PITWISE_PACKAGE_PAGE   the web page the Debian packages ship (default
#   build/web/pitwise.html, the page of stage 70)
# needs: 70-web
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/lib.sh
. tests/packaging/package_checks.sh

dir_prefix=${PITWISE_PACKAGE_BUILD_DIR:-build/package}
docs_build=$dir_prefix-docs
build=$dir_prefix-release
page=${PITWISE_PACKAGE_PAGE:-build/web/pitwise.html}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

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

version=$(project_version)

echo "--- cmake --install"
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
same_report "$prefix/bin/pitwise" "$build" "$scratch"
man_page_ok "$prefix/share/man" "$build" "$scratch/man.txt"
docs_ok "$prefix/share/doc/pitwise" "$version"
bash tests/install/check_install.sh "$dir_prefix-install" -- -DCMAKE_CXX_COMPILER=g++ -DPITWISE_WERROR=ON

bash tests/packaging/check_deb.sh --page "$page" "$dir_prefix-deb" -- -DCMAKE_CXX_COMPILER=g++ -DPITWISE_WERROR=ON
bash tests/packaging/check_zip.sh --native "$build/src/pitwise" "$dir_prefix-windows" -- -DPITWISE_WERROR=ON

echo "=== package checks passed"
