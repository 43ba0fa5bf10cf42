#!/usr/bin/env python3
"""Reads a `pitwise --csv` table with Python's csv module and checks it.

    check_csv.py FILE ROWS [ROW COLUMN VALUE]...

FILE must start with the UTF-8 byte-order mark, end every record with CRLF
(a bare CR or LF may stand only inside a quoted field), hold the header row
once, first, then exactly ROWS rows, every row as wide as the header. Each
ROW COLUMN VALUE triple (ROW counted from 1 after the header, COLUMN a header
name) must name a cell that reads as VALUE. Exit status 0 when all hold; else
1, with one line on standard error per fault.
"""
import csv
import io
import sys

sys.dont_write_bytecode = True  # no __pycache__ beside the sources
import tool_support  # noqa: E402  (beside this file)

BOM = b"\xef\xbb\xbf"


def line_end_faults(text):
    faults = []
    quoted = False
    for i, c in enumerate(text):
        if c == '"':
            quoted = not quoted  # a doubled quote turns it off and on again
        elif not quoted and c == "\r" and text[i + 1:i + 2] != "\n":
            faults.append(f"a bare CR at character {i}")
        elif not quoted and c == "\n" and text[i - 1:i] != "\r":
            faults.append(f"a bare LF at character {i}")
    if text and not text.endswith("\r\n"):
        faults.append("the last record does not end with CRLF")
    return faults


def main(path, expected_rows, cells):
    with open(path, "rb") as f:
        data = f.read()
    faults = []
    if not data.startswith(BOM):
        faults.append("no UTF-8 byte-order mark")
    text = data.removeprefix(BOM).decode("utf-8")
    faults += line_end_faults(text)
    rows = list(csv.reader(io.StringIO(text, newline=""), strict=True))
    header, body = (rows[0], rows[1:]) if rows else ([], [])
    if len(set(header)) != len(header):
        faults.append("a header name appears twice")
    if header in body:
        faults.append("the header row appears again")
    if len(body) != expected_rows:
        faults.append(f"{len(body)} rows, {expected_rows} expected")
    for number, row in enumerate(body, start=1):
        if len(row) != len(header):
            faults.append(f"row {number}: {len(row)} fields, the header has {len(header)}")
    for row_text, column, value in cells:
        row = int(row_text)
        if column not in header:
            faults.append(f"no column {column!r}")
        elif not 1 <= row <= len(body):
            faults.append(f"no row {row}")
        else:
            got = body[row - 1][header.index(column)] if header.index(column) < len(body[row - 1]) else None
            if got != value:
                faults.append(f"row {row}, {column}: {got!r}, expected {value!r}")
    return tool_support.report(faults)


if __name__ == "__main__":
    args = sys.argv[1:]
    if len(args) < 2 or (len(args) - 2) % 3:
        print("usage: check_csv.py FILE ROWS [ROW COLUMN VALUE]...", file=sys.stderr)
        sys.exit(2)
    triples = [tuple(args[i:i + 3]) for i in range(2, len(args), 3)]
    sys.exit(main(args[0], int(args[1]), triples))
