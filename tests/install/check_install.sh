#!/usr/bin/env bash
# `cmake --install` of a build in which only the tool was built: every file
# in place and no other, the installed tool reporting as the built one, the
# reader's library usable through find_package and pkg-config
# (check_consumer.sh), and pitwise.pc naming the prefix chosen at install
# time, also through DESTDIR.
#
#   check_install.sh [BUILD_DIR] [-- <cmake options>]
#     BUILD_DIR  default build/package-install; configured here (release,
#                no tests, the cmake options given) when it has no cache yet
set -euo pipefail
cd "$(dirname "$0")/../.."

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

build=build/package-install
if [ $# -gt 0 ] && [ "$1" != -- ]; then
    build=$1
    shift
fi
[ "${1:-}" != -- ] || shift
cmake_options=("$@")
jobs=${PITWISE_BUILD_JOBS:-$(nproc 2>/dev/null || echo 2)}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
version=$(sed -n 's/^#define PITWISE_VERSION_STRING "\([0-9.]*\)"$/\1/p' include/pitwise/version.hpp)

echo "--- the tool alone, built in $build"
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DPITWISE_TESTS=OFF "${cmake_options[@]}" >/dev/null
fi
cmake --build "$build" -j "$jobs" --target pitwise
cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
libdir=$(cache CMAKE_INSTALL_LIBDIR)
page=$(cache PITWISE_WEB_PAGE)
[ -n "$libdir" ] || fail "no CMAKE_INSTALL_LIBDIR in $build/CMakeCache.txt"

echo "--- cmake --install $build --prefix <scratch>"
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" ||
    { cat "$scratch/install.log" >&2; fail "cmake --install fails after building only the tool"; }

# Every file, and no other.
expected=(bin/pitwise share/man/man1/pitwise.1.gz
    share/doc/pitwise/README.md share/doc/pitwise/copyright share/doc/pitwise/changelog.gz
    share/pitwise/pitwise.schema.json
    "$libdir/libpitwise.a" "$libdir/pkgconfig/pitwise.pc"
    "$libdir/cmake/Pitwise/PitwiseConfig.cmake" "$libdir/cmake/Pitwise/PitwiseConfigVersion.cmake"
    "$libdir/cmake/Pitwise/PitwiseTargets.cmake"
    share/doc/libpitwise-dev/copyright share/doc/libpitwise-dev/changelog.gz)
[ -z "$page" ] || expected+=(share/pitwise/pitwise.html)
for document in doc/*.md doc/*.png; do expected+=("share/doc/pitwise/$document"); done
for header in include/pitwise/*.hpp; do expected+=("$header"); done
listed=$(cd "$prefix" && find . -type f | sed 's|^\./||' | grep -v -x "$libdir/cmake/Pitwise/PitwiseTargets-[a-z]*\.cmake" | sort)
wanted=$(printf '%s\n' "${expected[@]}" | sort)
[ "$listed" = "$wanted" ] || fail "the install holds:"$'\n'"$listed"$'\n'"expected:"$'\n'"$wanted"
targets=$(cd "$prefix" && find . -path "./$libdir/cmake/Pitwise/PitwiseTargets-*.cmake" | wc -l)
[ "$targets" = 1 ] || fail "expected one PitwiseTargets-<config>.cmake, found $targets"

# The files copied as they are.
for header in include/pitwise/*.hpp; do
    cmp -s "$header" "$prefix/$header" || fail "$prefix/$header is not $header"
done
cmp -s doc/pitwise.schema.json "$prefix/share/pitwise/pitwise.schema.json" || fail "the installed schema is not doc/pitwise.schema.json"
[ -z "$page" ] || cmp -s "$page" "$prefix/share/pitwise/pitwise.html" || fail "the installed page is not $page"
cmp -s README.md "$prefix/share/doc/pitwise/README.md" || fail "the installed README is not README.md"
cmp -s "$prefix/share/doc/pitwise/copyright" "$prefix/share/doc/libpitwise-dev/copyright" ||
    fail "the library's copyright file is not the tool's"
cmp -s "$prefix/share/doc/pitwise/changelog.gz" "$prefix/share/doc/libpitwise-dev/changelog.gz" ||
    fail "the library's changelog is not the tool's"

# pitwise.pc names the install's own folders and the project's version.
pc=$prefix/$libdir/pkgconfig/pitwise.pc
grep -qx "prefix=$prefix" "$pc" || fail "pitwise.pc does not name the prefix $prefix: $(grep '^prefix=' "$pc")"
grep -qx "Version: $version" "$pc" || fail "pitwise.pc does not give version $version"
grep -qx 'Cflags: -I${includedir}' "$pc" || fail "pitwise.pc has no Cflags: -I\${includedir}"
# Every library the archive needs beyond the C and C++ ones is declared, by
# the CMake package and by pitwise.pc: the threads library when it starts a
# thread, and nothing else.
config=$prefix/$libdir/cmake/Pitwise/PitwiseConfig.cmake
# (grep reads all of nm's output: with pipefail, nm must not die of a closed pipe)
if nm -C -u "$prefix/$libdir/libpitwise.a" | grep -c 'std::thread::' >/dev/null; then
    grep -qx 'Libs: -L${libdir} -lpitwise -pthread' "$pc" || fail "pitwise.pc has no Libs: -L\${libdir} -lpitwise -pthread"
    grep -q '^ *find_dependency(Threads)$' "$config" || fail "PitwiseConfig.cmake does not ask for Threads"
    grep -q 'Threads::Threads' "$prefix/$libdir/cmake/Pitwise/PitwiseTargets.cmake" ||
        fail "pitwise::reader does not link Threads::Threads"
else
    grep -qx 'Libs: -L${libdir} -lpitwise' "$pc" || fail "pitwise.pc has no Libs: -L\${libdir} -lpitwise"
fi
# Every object of the archive links into a program with g++ and what the
# package declares, nothing else: no symbol is left undefined.
printf 'int main() { return 0; }\n' >"$scratch/empty.cpp"
g++ -o "$scratch/empty" "$scratch/empty.cpp" -Wl,--whole-archive "$prefix/$libdir/libpitwise.a" -Wl,--no-whole-archive \
    $(grep -q '^ *find_dependency(Threads)$' "$config" && echo -pthread) 2>"$scratch/link.log" ||
    { cat "$scratch/link.log" >&2; fail "the whole archive does not link with only what its package declares"; }
grep -q 'C++20' "$pc" || fail "pitwise.pc does not say that the headers need C++20"

# The installed tool reports as the built one.
"$build/src/pitwise" examples/*.gp3 >"$scratch/built.txt"
[ -s "$scratch/built.txt" ] || fail "the built tool prints nothing"
"$prefix/bin/pitwise" examples/*.gp3 >"$scratch/installed.txt"
cmp -s "$scratch/built.txt" "$scratch/installed.txt" || fail "the installed tool reports otherwise than $build/src/pitwise"

bash tests/install/check_consumer.sh "$prefix" "$prefix/bin/pitwise"

echo "--- DESTDIR=<scratch> cmake --install $build --prefix /opt/pitwise-check"
DESTDIR=$scratch/stage cmake --install "$build" --prefix /opt/pitwise-check >/dev/null
staged=$scratch/stage/opt/pitwise-check
[ -x "$staged/bin/pitwise" ] || fail "no bin/pitwise under DESTDIR/opt/pitwise-check"
grep -qx "prefix=/opt/pitwise-check" "$staged/$libdir/pkgconfig/pitwise.pc" ||
    fail "with DESTDIR, pitwise.pc names $(grep '^prefix=' "$staged/$libdir/pkgconfig/pitwise.pc"), not /opt/pitwise-check"
[ ! -e /opt/pitwise-check ] || fail "the DESTDIR install wrote to /opt/pitwise-check itself"

echo "=== install checks passed"
