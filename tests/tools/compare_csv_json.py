#!/usr/bin/env python3
"""Checks that every CSV cell is the JSON value its column names.

    compare_csv_json.py FIELDS JSON CSV

FIELDS is the output of pitwise::write_field_list_json, JSON that of
`pitwise --json FILES`, CSV that of `pitwise --csv FILES` for the same files
in the same order. The CSV's header must be the columns FIELDS lists; then
for every row and column, the cell must be the value at the column's JSON
path in the file's record, as a cell shows it: empty for null or a missing
key, a flag as the column's words, a number as a number, a text as it is
(with a leading "'" when a text or name begins with =, +, -, @, a tab or a
CR), a list's items in their order in one cell. Exit status 0 when all hold;
else 1, with one line on standard error per fault. Prints the number of
cells compared.
"""
import csv
import io
import re
import sys

sys.dont_write_bytecode = True  # no __pycache__ beside the sources
import tool_support  # noqa: E402  (beside this file)

FORMULA_STARTS = ("=", "+", "-", "@", "\t", "\r")
SEGMENT = re.compile(r"([^.\[\]]+)|\[(\d+)\]")


def value_at(record, path):
    value = record
    for key, index in SEGMENT.findall(path):
        if value is None:
            return None
        if key:
            value = value.get(key) if isinstance(value, dict) else None
        else:
            value = value[int(index)] if isinstance(value, list) and int(index) < len(value) else None
    return value


def cell_faults(column, value, cell):
    """Why `cell` does not show `value`, or None."""
    if value is None:
        return None if cell == "" else "a cell for no value"
    if isinstance(value, bool):
        expected = column["words"][0 if value else 1]
        return None if cell == expected else f"expected {expected!r}"
    if isinstance(value, (int, float)):
        try:
            return None if float(cell) == value and (isinstance(value, float) or cell == str(value)) \
                else f"expected {value!r}"
        except ValueError:
            return f"expected the number {value!r}"
    if isinstance(value, list):
        at = 0
        for item in value:
            found = cell.find(str(item), at)
            if found < 0:
                return f"expected the items {value!r} in order"
            at = found + len(str(item))
        return None if value or cell == "" else "a cell for an empty list"
    expected = value
    if column["kind"] in ("text", "name") and value.startswith(FORMULA_STARTS):
        expected = "'" + value
    return None if cell == expected else f"expected {expected!r}"


def main(fields_path, json_path, csv_path):
    columns = tool_support.read_json(fields_path)["columns"]
    records = tool_support.read_records(json_path)
    with open(csv_path, encoding="utf-8-sig", newline="") as f:
        rows = list(csv.reader(io.StringIO(f.read(), newline="")))
    faults = []
    header, body = rows[0], rows[1:]
    if header != [c["name"] for c in columns]:
        faults.append("the CSV's header is not the list of columns")
    if len(body) != len(records):
        faults.append(f"{len(body)} rows, {len(records)} records")
    compared = 0
    for row, record in zip(body, records):
        for column, cell in zip(columns, row):
            compared += 1
            fault = cell_faults(column, value_at(record, column["path"]), cell)
            if fault:
                faults.append(f"{record['file']}, {column['name']}: {cell!r}, {fault}")
    return tool_support.report(faults, compared)


if __name__ == "__main__":
    tool_support.run(main, "compare_csv_json.py FIELDS JSON CSV")
