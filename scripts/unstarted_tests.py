#!/usr/bin/env python3
"""unstarted_tests.py JUNIT: the failed tests of a ctest run (its --output-junit file) whose
program wrote nothing at all, as Wine's failed starts leave them.

Prints two lines, the names separated by ", " and a ctest -R alternative of them, and exits 0
when every failed test is such a test; exits 1 when there is none, or when any failed test
wrote something (a real failure, which is not run again).
"""
import re
import sys
import xml.etree.ElementTree as ElementTree


def main():
    unstarted = []
    for case in ElementTree.parse(sys.argv[1]).getroot().iter("testcase"):
        if case.get("status") != "fail":
            continue
        output = "".join(part.text or "" for part in case.iter("system-out"))
        if output.strip():
            return 1
        unstarted.append(case.get("name"))
    if not unstarted:
        return 1
    print(", ".join(unstarted))
    print("|".join(re.sub(r"([][.*+?^$()|\\{}])", r"\\\1", name) for name in unstarted))
    return 0


if __name__ == "__main__":
    sys.exit(main())
