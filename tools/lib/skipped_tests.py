#!/usr/bin/env python3
"""Names the tests of a run that were skipped, each with why, one a line:
"Name (reason)".

    skipped_tests.py junit FILE   CTest's JUnit report (ctest --output-junit)
    skipped_tests.py tap FILE     a TAP report (node --test --test-reporter=tap)

The reason is what the test said: GoogleTest's message of GTEST_SKIP, the
last line a test that exits with its skip status printed, CTest's own word
(a required file missing, a disabled test). Prints nothing when nothing was
skipped; exits 1 when the report cannot be read, 2 on a wrong command line.
"""

import re
import sys
import xml.etree.ElementTree as ElementTree

GTEST_SKIPPED = re.compile(r":\d+: Skipped$")
TAP_SKIP = re.compile(r"^\s*ok \d+ - (.*?) # SKIP(?: (.*))?$")


def gtest_message(lines):
    """GTEST_SKIP's message: the lines from "file:line: Skipped" to GoogleTest's
    "[  SKIPPED ]", or None when the output has no such line."""
    for index, line in enumerate(lines):
        if GTEST_SKIPPED.search(line):
            message = []
            for following in lines[index + 1 :]:
                if following.startswith("[  SKIPPED ]"):
                    break
                if following.strip():
                    message.append(following.strip())
            return " ".join(message) or "no reason given"
    return None


def junit_skips(path):
    for case in ElementTree.parse(path).getroot().iter("testcase"):
        status = case.get("status")
        if status not in ("notrun", "disabled"):
            continue
        name = case.get("name", "?")
        if status == "disabled":
            yield name, "disabled"
            continue
        output = case.findtext("system-out") or ""
        lines = output.splitlines()
        reason = gtest_message(lines)
        if reason is None:
            said = [line.strip() for line in lines if line.strip()]
            skipped = case.find("skipped")
            reason = said[-1] if said else (skipped.get("message") if skipped is not None else None)
        yield name, reason or "no reason given"


def tap_skips(path):
    with open(path, encoding="utf-8", errors="replace") as report:
        for line in report:
            match = TAP_SKIP.match(line.rstrip("\n"))
            if match:
                # The runner escapes "#" and "\" in a name.
                name, reason = (re.sub(r"\\(.)", r"\1", text or "") for text in match.groups())
                yield name, reason or "no reason given"


def main(argv):
    readers = {"junit": junit_skips, "tap": tap_skips}
    if len(argv) != 2 or argv[0] not in readers:
        print("usage: skipped_tests.py junit|tap FILE", file=sys.stderr)
        return 2
    try:
        skips = list(readers[argv[0]](argv[1]))
    except (OSError, ElementTree.ParseError) as error:
        print(f"skipped_tests.py: {argv[1]}: {error}", file=sys.stderr)
        return 1
    for name, reason in skips:
        print(f"{name} ({reason})")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
