#!/usr/bin/env python3
"""Checks JSON Lines against the Pitwise schema.

    validate_json.py SCHEMA FILE

Checks the schema itself first (Draft 2020-12), then that FILE holds one JSON
value per line, each line ending in "\\n", every one valid against the schema.
Exit status 0 when all hold; else 1, with one line on standard error per fault
(its line number and what is wrong).
"""
import json
import sys

from jsonschema import Draft202012Validator

sys.dont_write_bytecode = True  # no __pycache__ beside the sources
import tool_support  # noqa: E402  (beside this file)


def main(schema_path, lines_path):
    schema = tool_support.read_json(schema_path)
    Draft202012Validator.check_schema(schema)
    validator = Draft202012Validator(schema)
    with open(lines_path, "rb") as f:
        data = f.read()
    faults = []
    if data and not data.endswith(b"\n"):
        faults.append("the last line has no line end")
    for number, raw in enumerate(data.splitlines(), start=1):
        try:
            record = json.loads(raw.decode("utf-8"))
        except (UnicodeDecodeError, ValueError) as error:
            faults.append(f"line {number}: not a JSON value in UTF-8: {error}")
            continue
        for error in validator.iter_errors(record):
            where = "/".join(str(p) for p in error.absolute_path) or "(record)"
            faults.append(f"line {number}: {where}: {error.message}")
    return tool_support.report(faults)


if __name__ == "__main__":
    tool_support.run(main, "validate_json.py SCHEMA FILE")
