#!/usr/bin/env bash
# Builds the consumer program (tests/install/consumer) against an installed
# reader, once through CMake's find_package and once through pkg-config, with
# no include folder but the installed one, and compares what it writes for
# the bundled examples with the text report of an installed tool.
#
#   check_consumer.sh [--pc-prefix DIR] PREFIX TOOL
#     PREFIX   the install prefix that holds include/pitwise, the library, its
#              CMake package and pitwise.pc
#     TOOL     the pitwise whose reports are the reference
#     --pc-prefix DIR  read pitwise.pc with its prefix set to DIR (for a tree
#              unpacked from a package somewhere else than its prefix)
set -euo pipefail
cd "$(dirname "$0")/../.."

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

pc_prefix=""
if [ "${1:-}" = --pc-prefix ]; then
    pc_prefix=$2
    shift 2
fi
[ $# -eq 2 ] || { echo "usage: check_consumer.sh [--pc-prefix DIR] PREFIX TOOL" >&2; exit 2; }
prefix=$(realpath "$1")
tool=$(realpath "$2")
[ -x "$tool" ] || fail "no tool at $tool"
version=$(sed -n 's/^#define PITWISE_VERSION_STRING "\([0-9.]*\)"$/\1/p' include/pitwise/version.hpp)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Nothing from the environment adds include folders or libraries.
unset CPATH CPLUS_INCLUDE_PATH C_INCLUDE_PATH LIBRARY_PATH CXXFLAGS LDFLAGS PKG_CONFIG_LIBDIR

# The sources are built from a copy outside the source tree, so that no
# header can come from it.
cp -r tests/install/consumer "$scratch/src"

echo "--- the installed headers, each on its own"
include=$prefix/include
[ -d "$include/pitwise" ] || fail "no include/pitwise under $prefix"
extra=$(find "$include" -mindepth 1 ! -path "$include/pitwise" ! -path "$include/pitwise/*.hpp" | sort)
[ -z "$extra" ] || fail "more than the headers under $include: $extra"
headers=("$include"/pitwise/*.hpp)
[ ${#headers[@]} -gt 1 ] || fail "no headers in $include/pitwise"
for header in "${headers[@]}"; do
    name=pitwise/$(basename "$header")
    printf '#include "%s"\n' "$name" |
        g++ -std=c++20 -Wall -Wextra -Wpedantic -Werror -fsyntax-only -I"$include" -x c++ - ||
        fail "$name does not compile on its own with only $include"
done
echo "${#headers[@]} headers compile on their own"

# The reference: the tool's output for one file, less its banner line and
# the file's header line ("\n*** <file>:\n").
banner=$("$tool" --version)
[ -n "$banner" ] || fail "$tool --version prints nothing"
examples=(examples/*.gp3)
[ ${#examples[@]} -eq 4 ] || fail "expected the four examples, found ${#examples[@]}"
: >"$scratch/all.expected"
for example in "${examples[@]}"; do
    "$tool" "$example" >"$scratch/tool.txt"
    printf '%s\n\n*** %s:\n' "$banner" "$example" >"$scratch/head.txt"
    head_size=$(stat -c %s "$scratch/head.txt")
    head -c "$head_size" "$scratch/tool.txt" | cmp -s - "$scratch/head.txt" ||
        fail "the tool's output for $example does not start with its banner and header line"
    tail -c +"$((head_size + 1))" "$scratch/tool.txt" >"$scratch/$(basename "$example").expected"
    [ -s "$scratch/$(basename "$example").expected" ] || fail "the tool reports nothing for $example"
    cat "$scratch/$(basename "$example").expected" >>"$scratch/all.expected"
done

# The consumer reports each example alone and all four in one run (one run
# context for them all) as the tool does.
same_reports() {
    local consumer=$1 how=$2 example
    for example in "${examples[@]}"; do
        "$consumer" "$example" >"$scratch/consumer.txt" || fail "the consumer built with $how fails on $example"
        cmp -s "$scratch/$(basename "$example").expected" "$scratch/consumer.txt" || {
            diff "$scratch/$(basename "$example").expected" "$scratch/consumer.txt" | head -20 >&2
            fail "the consumer built with $how reports $example otherwise than $tool"
        }
    done
    "$consumer" "${examples[@]}" >"$scratch/consumer.txt" || fail "the consumer built with $how fails on the four examples"
    cmp -s "$scratch/all.expected" "$scratch/consumer.txt" ||
        fail "the consumer built with $how reports the four examples in one run otherwise than $tool"
    echo "the consumer built with $how reports the ${#examples[@]} examples as $tool does"
    # The version macros of the headers and the library's version() agree, with the project's version.
    [ "$("$consumer" --version)" = "$version" ] || fail "the consumer built with $how gives version '$("$consumer" --version)', not $version"
}

echo "--- find_package(Pitwise $version) with CMAKE_PREFIX_PATH=$prefix"
cmake -S "$scratch/src" -B "$scratch/cmake" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ \
    -DCMAKE_PREFIX_PATH="$prefix" -DPITWISE_WANTED="$version" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
    >"$scratch/cmake.log" 2>&1 || { cat "$scratch/cmake.log" >&2; fail "find_package(Pitwise $version) fails"; }
found=$(sed -n 's/^Pitwise_DIR:PATH=//p' "$scratch/cmake/CMakeCache.txt")
[[ "$(realpath "$found")" == "$prefix"/* ]] || fail "find_package found Pitwise in $found, not under $prefix"
cmake --build "$scratch/cmake" >"$scratch/build.log" 2>&1 || { cat "$scratch/build.log" >&2; fail "the consumer does not build with find_package"; }
# Its compile line: C++20 (asked for by pitwise::reader) and include folders
# from the install only.
python3 - "$scratch/cmake/compile_commands.json" "$prefix" <<'EOF' || fail "the consumer's compile line (find_package) is not as it should be"
import json, os, shlex, sys
commands, prefix = json.load(open(sys.argv[1])), sys.argv[2]
words = shlex.split(commands[0]["command"])
if not any(w in ("-std=c++20", "-std=gnu++20") for w in words):
    sys.exit("no -std=c++20 on the compile line: " + commands[0]["command"])
folders = []
for i, w in enumerate(words):
    for flag in ("-isystem", "-I"):
        if w == flag:
            folders.append(words[i + 1])
            break
        if w.startswith(flag):
            folders.append(w[len(flag):])
            break
if not folders:
    sys.exit("no include folder on the compile line: " + commands[0]["command"])
for folder in folders:
    if not os.path.realpath(folder).startswith(prefix + "/"):
        sys.exit("include folder outside the install: " + folder)
EOF
same_reports "$scratch/cmake/pitwise_consumer" find_package

# A version the package does not offer is refused.
if cmake -S "$scratch/src" -B "$scratch/cmake-99" -DCMAKE_CXX_COMPILER=g++ -DCMAKE_PREFIX_PATH="$prefix" \
    -DPITWISE_WANTED=99.0 >/dev/null 2>&1; then
    fail "find_package(Pitwise 99.0) accepts version $version"
fi

echo "--- pkg-config --cflags --libs pitwise"
pc_files=()
while IFS= read -r file; do pc_files+=("$file"); done < <(find "$prefix" -path '*/pkgconfig/pitwise.pc')
[ ${#pc_files[@]} -eq 1 ] || fail "expected one pitwise.pc under $prefix, found ${#pc_files[@]}"
export PKG_CONFIG_PATH=$(dirname "${pc_files[0]}")
pkg_config=(pkg-config)
[ -z "$pc_prefix" ] || pkg_config+=(--define-variable=prefix="$pc_prefix")
[ "$("${pkg_config[@]}" --modversion pitwise)" = "$version" ] || fail "pkg-config gives version $("${pkg_config[@]}" --modversion pitwise)"
cflags=$("${pkg_config[@]}" --cflags pitwise | sed 's/[[:space:]]*$//')
libs=$("${pkg_config[@]}" --libs pitwise | sed 's/[[:space:]]*$//')
[ "$cflags" = "-I$include" ] || fail "pkg-config --cflags pitwise gives '$cflags', not -I$include"
libraries=()
while IFS= read -r file; do libraries+=("$file"); done < <(find "$prefix" -name libpitwise.a)
[ ${#libraries[@]} -eq 1 ] || fail "expected one libpitwise.a under $prefix, found ${#libraries[@]}"
libdir=$(dirname "${libraries[0]}")
# The threads library too, when the archive starts a thread (the unpacker's checksum thread).
wanted_libs="-L$libdir -lpitwise"
if nm -C -u "${libraries[0]}" | grep -c 'std::thread::' >/dev/null; then wanted_libs+=" -pthread"; fi
[ "$libs" = "$wanted_libs" ] || fail "pkg-config --libs pitwise gives '$libs', not $wanted_libs"
# shellcheck disable=SC2086  # the flags are words
g++ -std=c++20 -Wall -Wextra -Wpedantic -Werror -O2 -o "$scratch/pitwise_consumer" "$scratch/src/main.cpp" $cflags $libs ||
    fail "the consumer does not build with pkg-config's flags"
same_reports "$scratch/pitwise_consumer" pkg-config

echo "=== consumer checks passed against $prefix"
