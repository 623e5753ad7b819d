#!/usr/bin/python3
"""Runs every ```zelm block of a manual page that a ```log block follows, as the page says a user
runs it (the block saved as app/main.pkg with `fun appmain() = demo; _closemachine;;` added), in a
copy of the install tree, and compares the raw lines it wrote to the log with the log block.
Usage: run_docs.py TREE PAGE WORK PORT"""
import os
import re
import shutil
import subprocess
import sys

STAMP = re.compile(r"^[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] \d{2}:\d{2}:\d{2} \d{4} : ")


def blocks(page):
    found = re.findall(r"```zelm\n(.*?)```\n```log\n(.*?)```", open(page).read(), re.S)
    return [(code, [l for l in expected.splitlines() if l.strip()]) for code, expected in found]


def raw_lines(tree):
    lines = []
    for name in sorted(os.listdir(os.path.join(tree, "log"))):
        for line in open(os.path.join(tree, "log", name), errors="replace"):
            line = line.rstrip("\n")
            if line.strip() and not STAMP.match(line) and not line.startswith("Loading "):
                lines.append(line)
    return lines[lines.index("Zelm supervisor ready") + 1:] if "Zelm supervisor ready" in lines else lines


def run(tree, code, work, port):
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(os.path.join(work, "app"))
    shutil.copytree(os.path.join(tree, "locked"), os.path.join(work, "locked"))
    try:
        os.link(os.path.join(tree, "zelmvm"), os.path.join(work, "zelmvm"))
    except OSError:
        shutil.copy(os.path.join(tree, "zelmvm"), os.path.join(work, "zelmvm"))
    with open(os.path.join(tree, "vbq.ini")) as src, open(os.path.join(work, "vbq.ini"), "w") as dst:
        for line in src:
            dst.write(f"port {port}\n" if line.startswith("port ") else line)
        # Every level but the verbose one, whose lines would fall among the example's.
        dst.write("echo fffffff7\n")
    with open(os.path.join(work, "app", "main.pkg"), "w") as f:
        f.write(code + "\nfun appmain() = demo; _closemachine;;\n")
    status = subprocess.run([os.path.join(work, "zelmvm")], cwd=work, timeout=240,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
    return status, raw_lines(work)


def main():
    tree, page, work, port = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    examples = blocks(page)
    if not examples:
        print(f"FAIL: no runnable example in {page}")
        return 1
    failed = 0
    for i, (code, expected) in enumerate(examples, 1):
        status, lines = run(tree, code, os.path.join(work, str(i)), port)
        if status != 0 or lines != expected:
            failed += 1
            print(f"FAIL: example {i} (status {status}):\n{code}\nexpected {expected}\nwrote    {lines}")
    print(f"{len(examples) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
