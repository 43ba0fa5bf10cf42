#!/usr/bin/env python3
"""The Windows program on a console, under Wine.

Wine gives a program started on a terminal a console of its own, shown on
that terminal: the console belongs to the program alone, as when Explorer
starts it (a double-click, or files dropped onto it). Each case runs the
program on a pseudo-terminal in a folder of example files and checks what the
console shows, whether the program waits for Enter, and that it ends.

    console_test.py <program.exe> <examples dir> <emulator word>...
"""
import os
import pty
import re
import select
import shutil
import sys
import tempfile
import time

PROMPT = "Press Enter to close this window."
TIMEOUT = 60  # seconds for any one wait: a hang fails the case, never the whole run


class Run:
    """One program on a pseudo-terminal: what it showed, how it ended."""

    def __init__(self, argv, folder, stdin_null=False, stdout_file=None):
        self.pid, self.master = pty.fork()
        if self.pid == 0:
            try:
                os.chdir(folder)
                if stdin_null:
                    os.dup2(os.open(os.devnull, os.O_RDONLY), 0)
                if stdout_file:
                    os.dup2(os.open(stdout_file, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644), 1)
                os.execvp(argv[0], argv)
            finally:
                os._exit(127)
        self.raw = b""
        self.status = None

    def read_until(self, predicate, seconds=TIMEOUT):
        """Reads the terminal until predicate(text) holds or the program ends."""
        end = time.monotonic() + seconds
        while not predicate(self.text()) and time.monotonic() < end:
            ready, _, _ = select.select([self.master], [], [], 0.2)
            if ready:
                try:
                    chunk = os.read(self.master, 65536)
                except OSError:  # the program and its terminal are gone
                    chunk = b""
                if not chunk:
                    break
                self.raw += chunk
            elif self.ended():
                break
        return predicate(self.text())

    def ended(self):
        if self.status is None:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid == self.pid:
                self.status = os.waitstatus_to_exitcode(status)
        return self.status is not None

    def wait(self, seconds=TIMEOUT):
        """Waits for the end (reading on, so that the terminal never fills up)."""
        end = time.monotonic() + seconds
        while not self.ended() and time.monotonic() < end:
            self.read_until(lambda _: False, 0.5)
        return self.ended()

    def press_enter(self):
        """Presses Enter until the program ends. Wine's console takes keys only
        once the program reads it; a key typed before that can get lost, so it
        is typed again every few seconds."""
        end = time.monotonic() + TIMEOUT
        while not self.ended() and time.monotonic() < end:
            os.write(self.master, b"\r")
            self.wait(5)
        return self.ended()

    def kill(self):
        if not self.ended():
            os.kill(self.pid, 9)
            os.waitpid(self.pid, 0)
            self.status = -9

    def text(self):
        """The terminal's text: UTF-8, control sequences and carriage returns taken out."""
        text = self.raw.decode("utf-8", errors="replace")
        text = re.sub(r"\x1b\[[0-9;?]*[A-Za-z]", "", text)
        return text.replace("\r", "")


failures = []


def windows_path(path):
    """The name Wine gives a file of the Linux file system (drive Z: is /)."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def check(case, condition, message, run=None):
    if not condition:
        shown = "" if run is None else "\n--- the terminal showed:\n" + run.text()
        failures.append(f"{case}: {message}{shown}")
    return condition


def main():
    program, examples, emulator = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), sys.argv[3:]
    folder = tempfile.mkdtemp(prefix="pitwise-console-")
    try:
        shutil.copy(os.path.join(examples, "race-100.gp3"), os.path.join(folder, "Трасса.gp3"))
        shutil.copy(os.path.join(examples, "hotlap-113.gp3"), os.path.join(folder, "日本語のラップ.gp3"))
        tool = emulator + [program]

        # Files dropped onto the program: the reports as characters (the
        # stored 0xFC shows as ü), then the prompt; the window waits for Enter.
        case = "Explorer, files dropped"
        run = Run(tool + ["Трасса.gp3", "日本語のラップ.gp3"], folder)
        if check(case, run.read_until(lambda t: PROMPT in t), "no prompt", run):
            text = run.text()
            check(case, "\n*** Трасса.gp3:\n GP3 1.00  Saved game for Nürburgring\n" in text,
                  "the report of Трасса.gp3 is not shown in characters", run)
            check(case, "\n*** 日本語のラップ.gp3:\n GP3 1.13  Hotlap" in text,
                  "the report of 日本語のラップ.gp3 is not shown", run)
            check(case, text.rstrip().endswith("\n\n" + PROMPT), "the prompt is not the last line", run)
            check(case, not run.wait(2), "the program ended without waiting for Enter", run)
            check(case, run.press_enter() and run.status == 0, f"Enter did not end it (status {run.status})", run)
        run.kill()

        # A double-click: no files, so the banner and the usage line, then the prompt.
        case = "Explorer, double-click"
        run = Run(tool, folder)
        if check(case, run.read_until(lambda t: PROMPT in t), "no prompt", run):
            check(case, re.search(r"Pitwise [0-9.]+ - reader of GP3 hotlaps and saved games\n"
                                  r"Usage: Pitwise \[-z<version>\] <file> \[<file> \.\.\.\]\n\n"
                                  + re.escape(PROMPT), run.text()) is not None,
                  "not banner, usage line and prompt", run)
            check(case, not run.wait(2), "the program ended without waiting for Enter", run)
            check(case, run.press_enter() and run.status == 0, f"Enter did not end it (status {run.status})", run)
        run.kill()

        # Runs that must end by themselves, with no prompt: input not from the
        # console; a console shared with the command interpreter; output to a file.
        ending_runs = [
            ("standard input from NUL", Run(tool + ["Трасса.gp3"], folder, stdin_null=True)),
            ("started from cmd", Run(emulator + ["cmd.exe", "/c", windows_path(program), "Трасса.gp3"], folder)),
            ("output to a file", Run(tool + ["Трасса.gp3"], folder, stdout_file=os.path.join(folder, "out.txt"))),
        ]
        for case, run in ending_runs:
            ended = run.wait()
            check(case, ended and run.status == 0, f"did not end by itself with status 0 (status {run.status})", run)
            check(case, PROMPT not in run.text(), "the prompt was shown", run)
            run.kill()
        for case, run in ending_runs[:2]:
            check(case, "*** Трасса.gp3:\n GP3 1.00  Saved game for Nürburgring\n" in run.text(),
                  "the report is not shown in characters", run)
        with open(os.path.join(folder, "out.txt"), "rb") as out:
            written = out.read()
        check("output to a file", "\n*** Трасса.gp3:\n".encode() in written and b"N\xfcrburgring\n" in written
              and b"\r" not in written and PROMPT.encode() not in written,
              f"the file does not hold the UTF-8 name, the stored byte 0xFC and bare line ends: {written[:200]!r}")
    finally:
        shutil.rmtree(folder, ignore_errors=True)

    for failure in failures:
        print("FAIL:", failure)
    print("console cases:", "all passed" if not failures else f"{len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
