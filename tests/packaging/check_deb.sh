#!/usr/bin/env bash
# The Debian packages, made by packaging/make-package.sh from a build of
# their own: pitwise (the tool, its manual page and documents, the schema and
# the web page) and libpitwise-dev (the reader's library, headers, CMake
# package and pkg-config file). Their fields, every file of each, the tool
# unpacked from its package reporting as the build's, the manual page and
# documents, a program built against the unpacked library
# (tests/install/check_consumer.sh), no example.org anywhere, and lintian
# with no error or warning on either.
#
#   check_deb.sh [--page FILE] [BUILD_DIR] [-- <cmake options>]
#     --page FILE  the web page the package must ship (build/web/pitwise.html
#                  of the web stage); without it make-package builds the page
#                  itself, with the web preset into build/web
#     BUILD_DIR    default build/package-deb
set -euo pipefail
cd "$(dirname "$0")/../.."
. tests/packaging/package_checks.sh

read_package_command_line "check_deb.sh [--page FILE] [BUILD_DIR] [-- <cmake options>]" \
    build/package-deb 0 "$@"
jobs=${PITWISE_BUILD_JOBS:-$(nproc 2>/dev/null || echo 2)}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
version=$(project_version)
arch=$(dpkg --print-architecture)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)

echo "--- packaging/make-package.sh deb"
bash packaging/make-package.sh deb --build-dir "$build" --out "$scratch/deb" --jobs "$jobs" "${page_option[@]}" -- "${cmake_options[@]}"
deb=$scratch/deb/pitwise_${version}_$arch.deb
dev=$scratch/deb/libpitwise-dev_${version}_$arch.deb
made=$(cd "$scratch/deb" && ls ./*.deb | sort)
[ "$made" = "$(printf '%s\n' "./libpitwise-dev_${version}_$arch.deb" "./pitwise_${version}_$arch.deb")" ] ||
    fail "make-package made:"$'\n'"$made"

echo "--- fields"
maintainer="Pitwise developers <noreply@pitwise.invalid>"
field() { dpkg-deb --field "$1" "$2"; }
for package in "$deb" "$dev"; do
    [ "$(field "$package" Version)" = "$version" ] || fail "$(basename "$package"): version $(field "$package" Version)"
    [ "$(field "$package" Architecture)" = "$arch" ] || fail "$(basename "$package"): architecture $(field "$package" Architecture)"
    [ "$(field "$package" Maintainer)" = "$maintainer" ] || fail "$(basename "$package"): maintainer $(field "$package" Maintainer)"
    [ "$(field "$package" Priority)" = optional ] || fail "$(basename "$package"): priority $(field "$package" Priority)"
done
[ "$(field "$deb" Package)" = pitwise ] || fail "package name: $(field "$deb" Package)"
[ "$(field "$deb" Section)" = utils ] || fail "section of pitwise: $(field "$deb" Section)"
[[ "$(field "$deb" Depends)" == *libc6* ]] || fail "pitwise does not depend on libc6: $(field "$deb" Depends)"
[ "$(field "$dev" Package)" = libpitwise-dev ] || fail "package name: $(field "$dev" Package)"
[ "$(field "$dev" Section)" = libdevel ] || fail "section of libpitwise-dev: $(field "$dev" Section)"
[ "$(dpkg-deb --field "$deb" Description | head -1)" = "report on GP3 hotlap and saved-game files" ] ||
    fail "summary of pitwise: $(dpkg-deb --field "$deb" Description | head -1)"
[[ "$(dpkg-deb --field "$dev" Description | head -1)" == *"static library"* ]] ||
    fail "summary of libpitwise-dev: $(dpkg-deb --field "$dev" Description | head -1)"

root=$scratch/root
dev_root=$scratch/dev-root
dpkg -x "$deb" "$root"
dpkg -x "$dev" "$dev_root"

echo "--- files"
files_of() { (cd "$1" && find . -type f | sed 's|^\.||' | sort); }
expected=(/usr/bin/pitwise /usr/share/man/man1/pitwise.1.gz /usr/share/doc/pitwise/README.md
    /usr/share/doc/pitwise/copyright /usr/share/doc/pitwise/changelog.gz /usr/share/pitwise/pitwise.schema.json
    /usr/share/pitwise/pitwise.html)
for document in doc/*.md doc/*.png; do expected+=("/usr/share/doc/pitwise/$document"); done
[ "$(files_of "$root")" = "$(printf '%s\n' "${expected[@]}" | sort)" ] ||
    fail "pitwise holds:"$'\n'"$(files_of "$root")"
libdir=/usr/lib/$multiarch
expected=("$libdir/libpitwise.a" "$libdir/pkgconfig/pitwise.pc" "$libdir/cmake/Pitwise/PitwiseConfig.cmake"
    "$libdir/cmake/Pitwise/PitwiseConfigVersion.cmake" "$libdir/cmake/Pitwise/PitwiseTargets.cmake"
    "$libdir/cmake/Pitwise/PitwiseTargets-release.cmake"
    /usr/share/doc/libpitwise-dev/copyright /usr/share/doc/libpitwise-dev/changelog.gz)
for header in include/pitwise/*.hpp; do expected+=("/usr/$header"); done
[ "$(files_of "$dev_root")" = "$(printf '%s\n' "${expected[@]}" | sort)" ] ||
    fail "libpitwise-dev holds:"$'\n'"$(files_of "$dev_root")"
for header in include/pitwise/*.hpp; do
    cmp -s "$header" "$dev_root/usr/$header" || fail "/usr/$header in libpitwise-dev is not $header"
done
cmp -s doc/pitwise.schema.json "$root/usr/share/pitwise/pitwise.schema.json" || fail "the packaged schema is not doc/pitwise.schema.json"
cmp -s "$page" "$root/usr/share/pitwise/pitwise.html" || fail "the packaged page is not $page"

echo "--- the packaged tool"
same_report "$root/usr/bin/pitwise" "$build" "$scratch"

# The manual page: the build's, compressed with gzip -9n; man finds and
# renders it, and it names the installed files.
mandir=$root/usr/share/man
page_gz=$mandir/man1/pitwise.1.gz
man_page_ok "$mandir" "$build" "$scratch/man.txt"
grep -q '/usr/share/pitwise/pitwise.schema.json' "$scratch/man.txt" || fail "the manual page does not name the installed schema"

# README, the licence as Debian's machine-readable copyright file, and the
# changelog (gzip -9n) whose newest entry is the project's version, naming
# the maintainer; the library's package has the same copyright file and
# changelog.
docdir=$root/usr/share/doc/pitwise
docs_ok "$docdir" "$version"
gzip -dc "$docdir/changelog.gz" | grep -qx " -- $maintainer  .*" || fail "the changelog's trailer does not name $maintainer"
cmp -s "$docdir/copyright" "$dev_root/usr/share/doc/libpitwise-dev/copyright" || fail "libpitwise-dev's copyright file is not pitwise's"
cmp -s "$docdir/changelog.gz" "$dev_root/usr/share/doc/libpitwise-dev/changelog.gz" || fail "libpitwise-dev's changelog is not pitwise's"

echo "--- no placeholder address"
for package in "$deb" "$dev"; do
    dpkg-deb -e "$package" "$scratch/control-$(basename "$package")"
done
placeholders=$(grep -r -l -a -i 'example\.org' "$root" "$dev_root" "$scratch"/control-* "$scratch/man.txt" || true)
[ -z "$placeholders" ] || fail "example.org appears in: $placeholders"
if gzip -dc "$page_gz" "$docdir/changelog.gz" | grep -q -i 'example\.org'; then
    fail "example.org appears in the compressed manual page or changelog"
fi

echo "--- a program built against the unpacked libpitwise-dev"
# Its CMake package finds its files from where it lies; pitwise.pc names
# /usr, so pkg-config is told the unpacked prefix.
bash tests/install/check_consumer.sh --pc-prefix "$dev_root/usr" "$dev_root/usr" "$root/usr/bin/pitwise"
pc=$dev_root$libdir/pkgconfig/pitwise.pc
grep -qx 'prefix=/usr' "$pc" || fail "the packaged pitwise.pc does not name /usr: $(grep '^prefix=' "$pc")"
grep -qx "libdir=\${prefix}/lib/$multiarch" "$pc" || fail "the packaged pitwise.pc names libdir $(grep '^libdir=' "$pc")"

echo "--- lintian"
# Every tag from info up is shown; an error or a warning fails.
lintian --info --display-info --fail-on error,warning "$deb" "$dev" ||
    fail "lintian finds errors or warnings in $(basename "$deb") or $(basename "$dev")"

echo "=== package checks passed: $(basename "$deb") $(basename "$dev")"
