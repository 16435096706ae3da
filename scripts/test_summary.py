#!/usr/bin/env python3
"""Reads the JUnit files that ctest wrote for the test command and prints
passed, failed and skipped separately, the skipped tests with their reason,
and the time each test program took.

    test_summary.py NAME=JUNIT:BUILD_DIR ...

Exits 0; the test command decides what a skip means on its machine. The last
line is "all: N passed, N failed, N skipped"."""
import os
import re
import sys
import xml.etree.ElementTree as ET

ADD_TEST = re.compile(r'add_test\(\s*\[(=*)\[(.*?)\]\1\]\s+(.*)')
TOKEN = re.compile(r'\[(=*)\[(.*?)\]\1\]|"((?:[^"\\]|\\.)*)"|(\S+)')


def programs(build_dir):
    """test name -> the program (or script) the test runs"""
    found = {}
    for root, _, files in os.walk(build_dir):
        for f in files:
            if f != 'CTestTestfile.cmake' and not f.endswith('_tests.cmake'):
                continue
            with open(os.path.join(root, f), encoding='utf-8', errors='replace') as fh:
                for line in fh:
                    m = ADD_TEST.search(line)
                    if not m:
                        continue
                    args = [t[1] or t[2] or t[3] for t in TOKEN.findall(m.group(3))]
                    exe = next((a for a in args if a.lower().endswith('.exe')), None)
                    if exe is None:
                        exe = next((a for a in args if '/' in a and not a.endswith('winerun.sh')),
                                   args[0] if args else '?')
                    found[m.group(2)] = os.path.basename(exe.rstrip(')'))
    return found


def main():
    total = {'passed': 0, 'failed': 0, 'skipped': 0}
    skipped, failed, per_program = [], [], {}
    for arg in sys.argv[1:]:
        label, rest = arg.split('=', 1)
        junit, build_dir = rest.split(':', 1)
        if not os.path.exists(junit):
            print(f'{label}: no results (ctest wrote no {junit})')
            total['failed'] += 1
            failed.append(f'{label}: (no results)')
            continue
        progs = programs(build_dir)
        counts = {'passed': 0, 'failed': 0, 'skipped': 0}
        for case in ET.parse(junit).getroot().iter('testcase'):
            name = case.get('name')
            status = case.get('status')
            skip = case.find('skipped')
            if status == 'run':
                kind = 'passed'
            elif status == 'notrun' and skip is not None and 'SKIP_' in (skip.get('message') or ''):
                kind = 'skipped'
                skipped.append(name)
            else:
                kind = 'failed'
                failed.append(name)
            counts[kind] += 1
            prog = progs.get(name, '?')
            t, n = per_program.get((label, prog), (0.0, 0))
            per_program[(label, prog)] = (t + float(case.get('time') or 0), n + 1)
        for k in total:
            total[k] += counts[k]
        print(f'{label}: {counts["passed"]} passed, {counts["failed"]} failed, '
              f'{counts["skipped"]} skipped')
    print('\ntime per test program (sum of its tests, seconds):')
    for (label, prog), (t, n) in sorted(per_program.items(), key=lambda kv: -kv[1][0]):
        print(f'  {t:8.1f}  {n:4d} tests  {label}/{prog}')
    for title, names in (('failed', failed), ('skipped', skipped)):
        if names:
            print(f'\n{title}:')
            for n in names:
                print(f'  {n}')
    print(f'all: {total["passed"]} passed, {total["failed"]} failed, {total["skipped"]} skipped')
    return 0


if __name__ == '__main__':
    sys.exit(main())
