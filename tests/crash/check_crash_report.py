#!/usr/bin/python3
"""Runs the crashing twin as a failing test of a ctest run, then the closing summary's reader on that
run, and checks that the summary shows the stack down to the function that crashed.
Usage: check_crash_report.py TWIN FAILURE_REASONS RUN_DIR"""
import os
import shutil
import subprocess
import sys


def main():
    twin, reasons, run = sys.argv[1:4]
    shutil.rmtree(run, ignore_errors=True)
    os.makedirs(run)
    with open(os.path.join(run, "CTestTestfile.cmake"), "w") as f:
        f.write(f'add_test(CrashingTwin.EndsOnASignal "{twin}")\n')
    ran = subprocess.run(["ctest", "--output-on-failure", "--timeout", "90"], cwd=run, capture_output=True, text=True)
    if ran.returncode == 0:
        print("the crashing twin passed:\n" + ran.stdout)
        return 1
    summary = subprocess.run([sys.executable, reasons, run], capture_output=True, text=True).stdout
    print(summary)
    if "CrashingTwin.EndsOnASignal:" not in summary or "crashOnPurpose" not in summary:
        print("the summary does not name the crashing function; the run said:\n" + ran.stdout)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
