#!/usr/bin/env python3
"""Runs scripts/check-layers.py on small trees with known faults and on the
repository itself, and checks its answer and the file and line it names.

    check_layers_test.py SCRIPT FIXTURES REPO
"""
import re
import subprocess
import sys

script, fixtures, repo = sys.argv[1:4]

# (tree, exit code, texts that must be in the output; re: a pattern per line)
CASES = [
    (f"{fixtures}/upward", 1, [
        'system/Files.cpp:4: #include "wizard/TM.h": system/ (level 2) includes the higher '
        'layer wizard/ (level 5)']),
    (f"{fixtures}/cycle", 1, [
        "cycle between install/, uninstall/:",
        'install/ -> uninstall/ (1), first at install/Plan.cpp:2: #include "uninstall/Remove.h"',
        'uninstall/ -> install/ (1), first at uninstall/Remove.cpp:2: #include "install/Plan.h"']),
    (f"{fixtures}/above", 1, [
        'archive/Reader.cpp:1: #include "tools/Builder.h": archive/ includes tools/, which sits '
        'above every layer']),
    (f"{fixtures}/none", 2, ["no layer folder"]),
    (repo, 0, ["none upward, no cycle", r"re:^ +3 archive +->.* unzdll \d+", r"re:^ +2 unzdll +->.* format \d+"]),
]

failed = 0
for tree, code, texts in CASES:
    run = subprocess.run([sys.executable, script, "--root", tree], capture_output=True, text=True,
                         timeout=60)
    out = run.stdout + run.stderr
    problems = []
    if run.returncode != code:
        problems.append(f"exit {run.returncode}, expected {code}")
    def found(t):
        if t.startswith("re:"):
            return re.search(t[3:], out, re.MULTILINE) is not None
        return t in out
    problems += [f"missing: {t}" for t in texts if not found(t)]
    # the good lines of the upward tree are not named
    if tree.endswith("upward") and "system/Files.cpp:1" in out:
        problems.append("names an include that is allowed")
    print(f"{'ok  ' if not problems else 'FAIL'} {tree}")
    for p in problems:
        print(f"     {p}")
    if problems:
        print("     output:\n" + "\n".join("       " + l for l in out.splitlines()))
        failed += 1
sys.exit(1 if failed else 0)
