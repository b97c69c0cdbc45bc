"""scripts/test-results on a captured ctest run (fixtures/): a GoogleTest program with
tests that pass, skip (with a reason, without one, with a long one, parameterised) and
are disabled, one with a failure, and a script that skips with exit code 77. The run was
ctest --output-on-failure --output-junit tests.xml; tests.json is its --show-only=json-v1.
"""

import os
import subprocess
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "scripts", "test-results")
FIXTURES = os.path.join(HERE, "fixtures")

SKIPPED_WITH_REASONS = [
    "skipped: Alpha.Waits: disabled",
    "skipped: Alpha.SkipsWithAReason: no IPv6 loopback here",
    "skipped: Alpha.SkipsWithoutAReason",
    "skipped: Alpha.SkipsWithALongReason: only root can give a folder away: "
    + "x" * 123 + "...",
    'skipped: Some/P.Skips/"a b": case a b',
    'skipped: Some/P.Skips/"c": case c',
    "skipped: lone_script: Xvfb is not installed: skipped",
]


def fixture(name):
    return os.path.join(FIXTURES, name)


def run(*report):
    """The script's lines led by its name, its other lines, and its stderr."""
    with open(fixture("ctest.out"), "rb") as ctest:
        done = subprocess.run([SCRIPT, "release", fixture("tests.json"), *report],
                              stdin=ctest, capture_output=True, timeout=30, check=False)
    if done.returncode != 0:
        raise AssertionError(f"test-results ended with {done.returncode}: {done.stderr!r}")
    said = done.stdout.decode("utf-8").splitlines()
    own = [line[len("release: "):] for line in said if line.startswith("release: ")]
    return own, done.stderr.decode("utf-8")


class SkippedTests(unittest.TestCase):
    def test_each_skipped_test_is_named_with_its_reason(self):
        own, stderr = run(fixture("tests.xml"))
        self.assertEqual([line for line in own if line.startswith("skipped: ")],
                         SKIPPED_WITH_REASONS)
        # The lines of the programs and the counts stay as they were.
        self.assertIn("alpha_tests              1 passed, 6 skipped           0.1 s", own)
        self.assertIn("lone_script              skipped                       0.0 s", own)
        self.assertIn("failed: Beta.Fails", own)
        self.assertEqual(own[-1], "2 passed, 1 failed, 7 skipped")
        self.assertEqual(stderr, "")

    def test_without_a_readable_report_the_skipped_tests_are_named_alone(self):
        alone = ["skipped: Alpha.Waits: disabled", "skipped: Alpha.SkipsWithAReason",
                 "skipped: Alpha.SkipsWithoutAReason", "skipped: Alpha.SkipsWithALongReason",
                 'skipped: Some/P.Skips/"a b"', 'skipped: Some/P.Skips/"c"',
                 "skipped: lone_script"]
        for what, report in [("no report given", ()),
                             ("a report that is not there", (fixture("missing.xml"),)),
                             ("a report that is no XML", (fixture("ctest.out"),))]:
            with self.subTest(what):
                own, stderr = run(*report)
                self.assertEqual([line for line in own if line.startswith("skipped: ")], alone)
                self.assertEqual(own[-1], "2 passed, 1 failed, 7 skipped")
                self.assertEqual(stderr, "")


if __name__ == "__main__":
    unittest.main()
