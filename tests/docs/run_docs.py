#!/usr/bin/python3
"""Runs every ```zelm block of a manual page that a ```log block follows, as the page says a user
runs it: the block saved as main.pkg in a folder, with the page's `fun appmain() ...` line added
(the first indented line of the page that starts so) and, when the page shows indented `plugin`
or `diska` lines, a `settings` file of those lines beside it, run by tools/run_app.sh in a copy of the install
tree; then compares the raw lines it wrote to the log with the log block.
Usage: run_docs.py TREE PAGE WORK PORT"""
import os
import re
import shutil
import subprocess
import sys

STAMP = re.compile(r"^[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] \d{2}:\d{2}:\d{2} \d{4} : ")
TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def blocks(text):
    found = re.findall(r"```zelm\n(.*?)```\n```log\n(.*?)```", text, re.S)
    return [(code, [l for l in expected.splitlines() if l.strip()]) for code, expected in found]


def how_to_run(text):
    appmain = re.search(r"^    (fun appmain\(\).*;;)$", text, re.M)
    settings = re.findall(r"^    ((?:plugin|diska) .+)$", text, re.M)
    return appmain.group(1) if appmain else None, settings


def raw_lines(tree):
    lines = []
    for name in sorted(os.listdir(os.path.join(tree, "log"))):
        if not name.endswith(".log"):
            continue
        for line in open(os.path.join(tree, "log", name), errors="replace"):
            line = line.rstrip("\n")
            if line.strip() and not STAMP.match(line) and not line.startswith("Loading "):
                lines.append(line)
    return lines[lines.index("Zelm supervisor ready") + 1:] if "Zelm supervisor ready" in lines else lines


def make_tree(tree, work, port):
    """The install tree with the test's port, every log level but the verbose one (whose lines
    would fall among the example's) and the engine's archives beside the program."""
    os.makedirs(work)
    shutil.copytree(os.path.join(tree, "locked"), os.path.join(work, "locked"))
    try:
        os.link(os.path.join(tree, "zelmvm"), os.path.join(work, "zelmvm"))
    except OSError:
        shutil.copy(os.path.join(tree, "zelmvm"), os.path.join(work, "zelmvm"))
    os.symlink(os.path.realpath(os.path.join(tree, "ogre_redist")), os.path.join(work, "ogre_redist"))
    with open(os.path.join(tree, "vbq.ini")) as src, open(os.path.join(work, "vbq.ini"), "w") as dst:
        for line in src:
            dst.write(f"port {port}\n" if line.startswith("port ") else line)
        dst.write("echo fffffff7\n")


def run(tree, code, app, appmain, settings):
    os.makedirs(app)
    with open(os.path.join(app, "main.pkg"), "w") as f:
        f.write(code + "\n" + appmain + "\n")
    if settings:
        with open(os.path.join(app, "settings"), "w") as f:
            f.write("".join(line + "\n" for line in settings))
    status = subprocess.run(["bash", os.path.join(TOP, "tools", "run_app.sh"), tree, app], timeout=240,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
    return status, raw_lines(os.path.join(os.path.dirname(tree), "run", os.path.basename(app)))


def main():
    tree, page, work, port = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    text = open(page).read()
    examples = blocks(text)
    appmain, settings = how_to_run(text)
    if not examples or not appmain:
        print(f"FAIL: no runnable example in {page}, or no appmain line")
        return 1
    shutil.rmtree(work, ignore_errors=True)
    make_tree(tree, os.path.join(work, "tree"), port)
    failed = 0
    for i, (code, expected) in enumerate(examples, 1):
        status, lines = run(os.path.join(work, "tree"), code, os.path.join(work, f"example{i}"), appmain, settings)
        if status != 0 or lines != expected:
            failed += 1
            print(f"FAIL: example {i} (status {status}):\n{code}\nexpected {expected}\nwrote    {lines}")
    print(f"{len(examples) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
