#!/usr/bin/env python3
"""Prints, for each test of a build's last ctest run that failed, the few lines of its output that
say why (a case's FAIL line and first differing lines, a GoogleTest failure, a crash and the stack
of its thread, a time-out).
tools/build.sh shows them in its closing summary: CI keeps only the end of the output.
Usage: failure_reasons.py BUILD_DIR [LINES_PER_TEST]"""
import os
import re
import sys

SALIENT = re.compile(r"^FAIL: |missing message: |: Failure$|^Expected|^  Actual|^Which is|^Value of|"
                     r"[Tt]imed? ?out|Timeout|Segmentation|Aborted|AddressSanitizer|runtime error|"
                     r"ended with status|^[-+](?![-+])")


def sections(log_text):
    """(test name, output text) of each test in a LastTest.log."""
    for match in re.finditer(r"^\d+/\d+ Testing: (\S+)\n(.*?)(?=^\d+/\d+ Testing: |\Z)", log_text, re.S | re.M):
        body = match.group(2)
        start, end = body.find("Output:\n"), body.find("<end of output>")
        yield match.group(1), body[start:end] if start >= 0 else body


FRAME = re.compile(r"^\s*#\d+\s")
STACK_FRAMES = 12


def crash_stack(output):
    """The frames of the thread that crashed, when the test printed its stack (the test support's
    crash report, or a sanitizer's report): the frames below the signal handler's, else the first."""
    lines = output.splitlines()
    handler = next((i for i, l in enumerate(lines) if FRAME.match(l) and "<signal handler called>" in l), -1)
    frames = []
    for line in lines[handler + 1:]:
        if FRAME.match(line):
            frames.append(line.strip()[:160])
        elif frames and (line.startswith("Thread ") or not line.strip()):
            break
        if len(frames) == STACK_FRAMES:
            break
    return frames


def main():
    build, per_test = sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 6
    temporary = os.path.join(build, "Testing", "Temporary")
    try:
        with open(os.path.join(temporary, "LastTestsFailed.log")) as f:
            failed = {line.strip().split(":", 1)[-1] for line in f if line.strip()}
        with open(os.path.join(temporary, "LastTest.log"), errors="replace") as f:
            text = f.read()
    except OSError:
        return
    for name, output in sections(text):
        if name not in failed:
            continue
        lines = [l[:160] for l in output.splitlines() if SALIENT.search(l) and not FRAME.match(l)][:per_test]
        stack = crash_stack(output)
        print(f"    {name}:")
        for line in lines or ([] if stack else ["(no line of its output says why)"]):
            print(f"      {line}")
        if stack:
            print("      stack of the thread that crashed:")
        for line in stack:
            print(f"        {line}")


if __name__ == "__main__":
    main()
