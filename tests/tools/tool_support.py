"""What the checking tools of tests/tools/ share: reading their inputs and
reporting their faults.

Each tool reports one line on standard error per fault and exits with status
0 when there is none, 1 when there are some, 2 when it is called wrongly.
"""
import json
import sys


def read_json(path):
    """The JSON value a UTF-8 file holds."""
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def read_records(path):
    """The records of a JSON Lines file (`pitwise --json`), one a line."""
    with open(path, encoding="utf-8") as f:
        return [json.loads(line) for line in f]


def report(faults, count=None):
    """Prints the faults on standard error, then the count (when given) on
    standard output; returns the exit status."""
    for fault in faults:
        print(fault, file=sys.stderr)
    if count is not None:
        print(count)
    return 1 if faults else 0


def run(main, usage):
    """Calls main with the command line's arguments, as many as the words of
    `usage` after the tool's name, and exits with its status; exits with
    status 2 and the usage line for any other number of arguments."""
    if len(sys.argv) != len(usage.split()):
        print(f"usage: {usage}", file=sys.stderr)
        sys.exit(2)
    sys.exit(main(*sys.argv[1:]))
