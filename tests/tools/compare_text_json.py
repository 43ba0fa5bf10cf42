#!/usr/bin/env python3
"""Checks that the JSON records of files say what their text report says.

    compare_text_json.py TEXT JSON

TEXT is the output of `pitwise --utf8 FILES`, JSON that of `pitwise --json
FILES` for the same files in the same order. For every record that holds a
report, each name and each time text in it (release, track, level, frame
rate, race type, session, driver, team, engine, lap, split, race, qualifying
and fastest-lap times, aid names and states, tyre and setting names) is
rebuilt into the line of the text report that shows it, and that line must be
in the text of the same file. Exit status 0 when every line is found; else 1,
with the missing lines on standard error. Prints the number of lines checked.
"""
import sys

sys.dont_write_bytecode = True  # no __pycache__ beside the sources
import tool_support  # noqa: E402  (beside this file)


def sections(text):
    """The text report of each file, by the name in its header line."""
    parts = text.split("\n*** ")[1:]
    reports = []
    for chunk in parts:
        header, _, body = chunk.partition(":\n")
        reports.append((header, body.splitlines()))
    return reports


def splits(lap):
    if lap["split1"] is None:
        return ""
    return f" (split1 {lap['split1']['text']}, split2 {lap['split2']['text']})"


def expected_lines(r):
    """(kind, text) pairs: kind "line" for a whole line, "start" for its start."""
    kind = "Hotlap" if r["kind"] == "hotlap" else "Saved game"
    out = [
        ("line", f" GP3 {r['release']['text']}  {kind} for {r['track']['name']}"),
        ("line", f"  Level: {r['level']['name']} {r['level']['variant_mark']}      "
                 f"Frame rate: {r['frame_rate']['text']} FPS"),
        ("start", f"  Race type: {r['race_type']['name']}   Session: {r['session']['name']}"),
    ]
    end = r["report_end"]
    if end is not None and end["reason"] != "controller_log_past_image":
        out.append(("line", "  " + end["text"]))
    car = r["car"]
    if car is None:
        return out
    by = "was driven by" if car["found_by_search"] else "driven by"
    out.append(("line", f" Car #{car['number']}, {by} {car['driver']} ({car['team']} - {car['engine']})"))
    times = car["times"]
    if times["lap"] is not None:
        out.append(("line", f"  Lap time: {times['lap']['time']['text']}{splits(times['lap'])}"))
    if times["race"] is not None:
        race = times["race"]
        out.append(("line", f"  Race time after {race['laps_done']} lap(s): {race['time']['text']} "
                            f"pos {race['position']}, {race['laps_completed']} lap(s) completed"))
        q = times["qualifying"]
        out.append(("line", f"  Qualify lap time: {q['time']['text']:<8} pos {q['grid_position']} on grid"))
    if times["fastest_lap"] is not None:
        f = times["fastest_lap"]
        out.append(("line", f"  Fastest lap time: {f['time']['text']} pos {f['position']}{splits(f)}"))
    if r["controller"] is not None:
        for aid in r["controller"]["aids"]:
            marker = "*" if aid["marker"] else " "
            out.append(("start", f"  {aid['key']} {aid['name']:<14}: {aid['state']:<4}{marker}"))
    setup = r["setup"]
    if setup is not None:
        out.append(("end", f"  {setup['balance_text']}  " + ",".join(map(str, setup["row_of_six"]))
                    + f"  {setup['lmh']['name']}"))
        tyre = f"  ARB: F {setup['arb_front']['text']} R {setup['arb_rear']['text']}     " \
               f"Tyre type: {setup['tyre']['name']}"
        if setup["current_tyre"]["code"] != setup["tyre"]["code"]:
            tyre += f" (current: {setup['current_tyre']['name']})"
        out.append(("line", tyre))
        wheels = {w["wheel"]: w["text"] for w in setup["wheels"]}
        out.append(("line", f"  {wheels[2]}  {wheels[3]}"))
        out.append(("line", f"  {wheels[0]}  {wheels[1]}"))
    return out


def found(kind, text, lines):
    if kind == "line":
        return text in lines
    if kind == "start":
        return any(line.startswith(text) for line in lines)
    return any(line.endswith(text) for line in lines)


def main(text_path, json_path):
    with open(text_path, encoding="utf-8") as f:
        reports = sections(f.read())
    records = tool_support.read_records(json_path)
    faults = []
    if len(reports) != len(records):
        faults.append(f"{len(reports)} text reports, {len(records)} JSON records")
    checked = 0
    for (name, lines), record in zip(reports, records):
        if name != record["file"]:
            faults.append(f"text report of {name!r} beside the record of {record['file']!r}")
            continue
        if record["status"] not in ("reported", "stopped"):
            continue
        for kind, text in expected_lines(record):
            checked += 1
            if not found(kind, text, lines):
                faults.append(f"{name}: no line {kind} {text!r} in\n  " + "\n  ".join(lines))
    if checked == 0:
        faults.append("no report to compare")
    return tool_support.report(faults, checked)


if __name__ == "__main__":
    tool_support.run(main, "compare_text_json.py TEXT JSON")
