#!/usr/bin/python3
"""Writes the rows of the names that plugins register ({name, package, plugin} in C), read from
docs/natives.md, for the kernel's build (vm/kernel5/src/plugin_names.cpp includes them). The file is
rewritten only when its rows change. Usage: plugin_names.py NATIVES_MD OUT"""
import re
import sys


def rows(page):
    package = plugin = None
    for line in open(page, encoding="utf-8"):
        if line.startswith("## "):
            package, plugin = line[3:].strip(), None
        elif m := re.match(r"Registered by the plugin `([^`]+)`", line):
            plugin = m.group(1)
        elif plugin and (m := re.match(r"\| `([^`]+)` \|", line)):
            yield m.group(1).replace("\\|", "|"), package, plugin


def c_text(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


def main():
    page, out = sys.argv[1], sys.argv[2]
    text = "".join(f"    {{{c_text(n)}, {c_text(p)}, {c_text(k)}}},\n" for n, p, k in rows(page))
    try:
        if open(out, encoding="utf-8").read() == text:
            return 0
    except OSError:
        pass
    with open(out, "w", encoding="utf-8") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
