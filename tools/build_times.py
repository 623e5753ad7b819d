#!/usr/bin/env python3
"""Prints the translation units of a build that took longest to compile, from ninja's log of the
build folder (the last build of each output counts), and marks each one over the limit. Called by
tools/build.sh test after each build; by hand: tools/build_times.py BUILD_DIR [COUNT]. Units that
ccache served show their cached time."""

import os
import sys

LIMIT_SECONDS = 90


def unit_times(build):
    """{object file: seconds} of the last build of each object file in the folder's ninja log."""
    times = {}
    with open(os.path.join(build, ".ninja_log")) as log:
        for line in log:
            if line.startswith("#"):
                continue
            fields = line.rstrip("\n").split("\t")
            if len(fields) == 5 and fields[3].endswith(".o"):
                times[fields[3]] = (int(fields[1]) - int(fields[0])) / 1000.0
    return times


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    build, count = sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 5
    if not os.path.exists(os.path.join(build, ".ninja_log")):
        print(f"{build}: no ninja log", file=sys.stderr)
        return 1
    slowest = sorted(unit_times(build).items(), key=lambda item: -item[1])[:count]
    print(f"slowest translation units of {build} (limit {LIMIT_SECONDS} s):")
    for name, seconds in slowest:
        mark = "  OVER THE LIMIT" if seconds > LIMIT_SECONDS else ""
        print(f"  {seconds:7.1f} s  {name}{mark}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
