#!/usr/bin/env python3
"""tools/lib/skipped_tests.py on reports that CTest and node's test runner
wrote (tests/data/skipped_tests): every skipped test named with its reason,
nothing else, and an unreadable report refused in one line.

    skipped_tests_test.py ROOT
"""

import pathlib
import subprocess
import sys
import tempfile
import unittest

ROOT = pathlib.Path(sys.argv.pop(1) if len(sys.argv) > 1 else ".").resolve()
TOOL = ROOT / "tools/lib/skipped_tests.py"
DATA = ROOT / "tests/data/skipped_tests"


def run(*arguments):
    return subprocess.run(
        [sys.executable, TOOL, *arguments], capture_output=True, text=True, timeout=60
    )


class SkippedTests(unittest.TestCase):
    def test_ctest_report(self):
        # A pass, a failure and each way CTest skips: GoogleTest's skip with
        # a message of two lines and without one, a skip status after output
        # and without a word, a disabled test, a required file missing.
        result = run("junit", DATA / "ctest.junit.xml")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(
            result.stdout.splitlines(),
            [
                "Suite.SkippedByGTest (root ignores file modes, so this means"
                " something only for an unprivileged user)",
                "Suite.SkippedSilently (no reason given)",
                "skipped_by_status (run_unprivileged: nobody cannot run /b/tests; skipped)",
                "skipped_without_a_word (SKIP_RETURN_CODE=77)",
                "turned_off (disabled)",
                "needs_a_file (Unable to find required file: /nonexistent/file)",
            ],
        )

    def test_tap_report(self):
        # Top-level and nested skips, one without a reason, a name and a
        # reason with the runner's escapes; a todo and a failure are no skips.
        result = run("tap", DATA / "node.tap")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(
            result.stdout.splitlines(),
            [
                "skipped with a reason (no web build in build/web/site (tools/web makes it))",
                "skipped bare (no reason given)",
                "inner skipped (no Chromium)",
                "inner runs (decided inside)",
                "the key # 5 and a \\ back (no #5 key here)",
            ],
        )

    def test_unreadable_reports(self):
        with tempfile.TemporaryDirectory() as work:
            cut = pathlib.Path(work, "cut.xml")
            cut.write_bytes((DATA / "ctest.junit.xml").read_bytes()[:300])
            for kind, path in [
                ("junit", cut),
                ("junit", pathlib.Path(work, "missing.xml")),
                ("tap", pathlib.Path(work, "missing.tap")),
            ]:
                with self.subTest(kind=kind, path=path.name):
                    result = run(kind, path)
                    self.assertEqual(result.returncode, 1)
                    self.assertEqual(result.stdout, "")
                    self.assertEqual(len(result.stderr.splitlines()), 1, result.stderr)
                    self.assertIn(str(path), result.stderr)

    def test_wrong_command_lines(self):
        for arguments in [(), ("junit",), ("xml", DATA / "ctest.junit.xml")]:
            with self.subTest(arguments=arguments):
                result = run(*arguments)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, "")
                self.assertIn("usage:", result.stderr)


if __name__ == "__main__":
    unittest.main()
