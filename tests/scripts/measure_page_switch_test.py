#!/usr/bin/env python3
"""The page-switch tool under its own Xvfb: it times every switch of the bare window, and a click
after which nothing on screen changes is reported as no figure and a failed run, never as a time."""

import os
import stat
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "measure-page-switch")
BUILD = os.environ.get("ZORVIK_BUILD_DIR", os.getcwd())


def run(build, rounds):
    result = subprocess.run([sys.executable, SCRIPT, "--build", build, "--bare-only", "--rounds", str(rounds)],
                            capture_output=True, text=True, timeout=100, check=False)
    return result.returncode, result.stdout + result.stderr


class MeasurePageSwitchTest(unittest.TestCase):
    def test_times_every_switch_of_the_bare_window(self):
        code, out = run(BUILD, 3)
        self.assertEqual(code, 0, out)
        summary = [line for line in out.splitlines() if line.startswith("bare page switch")]
        self.assertEqual(len(summary), 1, out)
        self.assertIn("rounds 3/3", summary[0])
        median = float(summary[0].split("median")[1].split()[0])
        self.assertGreater(median, 0.0, out)
        self.assertLess(median, 1000.0, out)

    def test_a_click_that_changes_nothing_is_no_figure(self):
        # A "bare window" that names its switch but shows no window: the screen stays as it was.
        with tempfile.TemporaryDirectory() as build:
            os.makedirs(os.path.join(build, "bench"))
            fake = os.path.join(build, "bench", "bare_window")
            with open(fake, "w", encoding="utf-8") as f:
                f.write("#!/bin/sh\necho 'velmora: geometry switch 1310 10 100 30' >&2\nexec sleep 60\n")
            os.chmod(fake, stat.S_IRWXU)
            code, out = run(build, 1)
        self.assertEqual(code, 1, out)
        self.assertIn("round 1: bare ?", out)
        self.assertIn("no figures", out)


if __name__ == "__main__":
    unittest.main()
