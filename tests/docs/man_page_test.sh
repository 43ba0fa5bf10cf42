#!/bin/sh
# The manual page renders with groff and with man without a single warning,
# and the rendered page has every section a reader looks for.
#   man_page_test.sh PAGE
# Exits 77 (skipped) when groff or man is missing, unless PITWISE_DOCS_STRICT=1.
set -u
page=$1

if ! command -v groff >/dev/null 2>&1 || ! command -v man >/dev/null 2>&1; then
    if [ "${PITWISE_DOCS_STRICT:-0}" = 1 ]; then
        echo "groff and man are needed (Debian packages groff-base and man-db)"
        exit 1
    fi
    echo "groff or man is missing: skipped"
    exit 77
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0

# Every warning category on (-ww); the rendered text is kept for the checks below.
if ! groff -man -Tutf8 -ww "$page" >"$scratch/groff.txt" 2>"$scratch/groff.err"; then
    echo "groff failed on $page"
    status=1
fi
if [ -s "$scratch/groff.err" ]; then
    echo "groff warnings:"
    cat "$scratch/groff.err"
    status=1
fi

# As a reader sees it: man-db's own pipeline (preprocessors, man macros), at
# two widths, since line-breaking warnings depend on the width.
for width in 80 60; do
    if ! MANWIDTH=$width man --warnings=w -l "$page" >"$scratch/man.txt" 2>"$scratch/man.err"; then
        echo "man -l failed on $page (width $width)"
        status=1
    fi
    if [ -s "$scratch/man.err" ]; then
        echo "man -l warnings at width $width:"
        cat "$scratch/man.err"
        status=1
    fi
done

for section in NAME SYNOPSIS DESCRIPTION OPTIONS OUTPUT "GAME RELEASES" "EXIT STATUS" DIAGNOSTICS EXAMPLES; do
    if ! grep -qx "$section" "$scratch/man.txt"; then
        echo "the rendered page has no section $section"
        status=1
    fi
done

exit $status
