#!/usr/bin/env python3
"""The structure check: reads the `#include "..."` lines of the layer folders,
prints the folder graph with the number of includes on each arrow, and fails
(exit 1, naming file and line) on an include from a lower layer to a higher
one, on an include of a folder that sits above every layer, and on a cycle
between folders of one level.

    scripts/check-layers.py [--root DIR] [--quiet]

DIR is the tree to check (default: this repository). Exit 0: the layers hold;
1: they do not; 2: DIR is not a tree with layer folders.
"""
import argparse
import os
import re
import sys

# The layers, lowest first. Folders on one level may include each other as
# long as no cycle forms; a folder includes nothing of a higher level.
LAYERS = [
    ["product"],                                      # the product's names and codes
    ["format"],                                       # the archive format, plain C++
    ["system", "unzdll"],                             # Win32 helpers; UnzDll.dll
    ["archive", "ui"],                                # setup's side of the archive; controls
    ["inspection", "download", "install", "uninstall"],  # the jobs
    ["wizard"],                                       # the form and its TM members
]
# Above every layer: they may include any layer, no layer includes them.
ABOVE_ALL = ["tools", "tests", "sample", "resources"]

SOURCE_ENDINGS = (".h", ".hpp", ".c", ".cpp", ".inc", ".rc", ".in")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def level_of(folder):
    for i, names in enumerate(LAYERS):
        if folder in names:
            return i
    return None


def target_folder(root, source_dir, name):
    """The top folder an include names, or None for a file outside the tree
    (a generated header, a file of a dependency)."""
    name = name.replace("\\", "/")
    for candidate in (os.path.join(source_dir, name), os.path.join(root, name)):
        path = os.path.normpath(candidate)
        if os.path.isfile(path):
            rel = os.path.relpath(path, root).replace(os.sep, "/")
            if not rel.startswith("../") and "/" in rel:
                return rel.split("/", 1)[0]
    # not there (yet): the first part of a path from the root still names it
    first = name.split("/", 1)[0]
    if "/" in name and (level_of(first) is not None or first in ABOVE_ALL):
        return first
    return None


def read_includes(root):
    """{(from, to): [(file, line, text)]} for every include between folders."""
    edges = {}
    for folder in [f for names in LAYERS for f in names]:
        top = os.path.join(root, folder)
        if not os.path.isdir(top):
            continue
        for dirpath, dirnames, filenames in os.walk(top):
            dirnames.sort()
            for fn in sorted(filenames):
                if not fn.endswith(SOURCE_ENDINGS):
                    continue
                path = os.path.join(dirpath, fn)
                rel = os.path.relpath(path, root).replace(os.sep, "/")
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        to = target_folder(root, dirpath, m.group(1))
                        if to is None or to == folder:
                            continue
                        edges.setdefault((folder, to), []).append((rel, number, m.group(1)))
    return edges


def cycles(edges):
    """The strongly connected groups of more than one folder (Tarjan)."""
    graph = {}
    for a, b in edges:
        graph.setdefault(a, []).append(b)
        graph.setdefault(b, [])
    index, low, stack, on, groups = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on.add(v)
        for w in sorted(graph[v]):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    for v in sorted(graph):
        if v not in index:
            visit(v)
    return groups


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    parser.add_argument("--quiet", action="store_true", help="print only the faults")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    present = [f for names in LAYERS for f in names if os.path.isdir(os.path.join(root, f))]
    if not present:
        print(f"check-layers: no layer folder in {root}", file=sys.stderr)
        return 2

    edges = read_includes(root)
    faults = []
    for (a, b), sites in sorted(edges.items()):
        la, lb = level_of(a), level_of(b)
        if lb is None:
            why = f"{a}/ includes {b}/, which sits above every layer"
        elif lb > la:
            why = f"{a}/ (level {la}) includes the higher layer {b}/ (level {lb})"
        else:
            continue
        for rel, number, name in sites:
            faults.append(f'{rel}:{number}: #include "{name}": {why}')
    for group in cycles(edges):
        members = set(group)
        faults.append("cycle between " + ", ".join(f"{g}/" for g in group) + ":")
        for (a, b), sites in sorted(edges.items()):
            if a in members and b in members:
                rel, number, name = sites[0]
                faults.append(f'  {a}/ -> {b}/ ({len(sites)}), first at {rel}:{number}: #include "{name}"')

    if not args.quiet:
        print("layers (lowest first): " + " < ".join("/".join(names) for names in LAYERS))
        for i, names in enumerate(LAYERS):
            for a in names:
                if a not in present:
                    continue
                arrows = sorted(((level_of(b) if level_of(b) is not None else len(LAYERS), b), len(s))
                                for (x, b), s in edges.items() if x == a)
                text = ", ".join(f"{b} {n}" for (_, b), n in sorted(arrows, reverse=True)) or "-"
                print(f"  {i} {a:<11} -> {text}")
    if faults:
        print("check-layers: the layers do not hold:", file=sys.stderr)
        for f in faults:
            print(f, file=sys.stderr)
        return 1
    if not args.quiet:
        total = sum(len(s) for s in edges.values())
        print(f"check-layers: {total} includes between {len(present)} layer folders, none upward, no cycle")
    return 0


if __name__ == "__main__":
    sys.exit(main())
