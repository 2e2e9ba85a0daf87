#!/usr/bin/env python3
"""Prints, for each failed test of ctest's last run, its first failure in a few lines.

Usage: scripts/failure-summary.py BUILD_DIR

A failed test's whole output is far up a long log; this puts where it failed at the log's end,
which is the part a short view of the log keeps. Google Test's failures ("file:line: Failure" and
the lines after it) come first; a test without one (a crash, a timeout) shows its last lines.
"""
import pathlib
import re
import sys

MESSAGE_LINES = 4  # lines of a failure's message kept after its location
WIDTH = 600  # characters kept of a test's line
TAIL_LINES = 3  # lines kept of a test that failed without a Google Test failure


def blocks(text):
    """(name, output lines, failed) of each test in ctest's log."""
    pattern = re.compile(r'^\d+/\d+ Test: (.+?)$(.*?)^Output:\n-+\n(.*?)^<end of output>\n(.*?)^-+\n(Test \w+)',
                         re.M | re.S)
    for m in pattern.finditer(text):
        # "Test Pass" heads the reason a test passed by a skip or pass expression.
        yield m.group(1), m.group(3).splitlines(), m.group(5) not in ('Test Passed', 'Test Pass')


def summary(name, lines):
    """One line: the first failure's location and message, else the output's last lines."""
    for i, line in enumerate(lines):
        if re.search(r':\d+: Failure$', line):
            message = [l.strip() for l in lines[i + 1:i + 1 + MESSAGE_LINES] if l.strip()]
            return f'{name}: {line.strip()} ' + ' | '.join(message)
    tail = [l.strip() for l in lines if l.strip()][-TAIL_LINES:]
    return f'{name}: no test failure in its output; it ended with: ' + ' | '.join(tail)


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    log = pathlib.Path(sys.argv[1]) / 'Testing' / 'Temporary' / 'LastTest.log'
    if not log.exists():
        return 0
    failed = [(name, lines) for name, lines, bad in blocks(log.read_text(errors='replace')) if bad]
    if not failed:
        return 0
    print('Where the failed tests failed:')
    for name, lines in failed:
        print(' ', summary(name, lines)[:WIDTH])
    return 0


if __name__ == '__main__':
    sys.exit(main())
