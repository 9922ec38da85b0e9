#!/usr/bin/env python3
"""The floor check refuses upward includes and sideways ones between features, and lets the rest
through, on small planted trees."""

import os
import subprocess
import sys
import shutil
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-floors")
TREE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "app")

LAYERS = """# lowest first
framework
design config
base
global
modules
app

[modules]
login: home
home:
"""

EXCEPTIONS = """
[exceptions]
"""


def run(app_dir, *extra):
    result = subprocess.run(
        [sys.executable, SCRIPT, app_dir, *extra], capture_output=True, text=True, check=False
    )
    return result.returncode, result.stdout


class CheckFloorsTest(unittest.TestCase):
    def plant(self, files, exceptions="", modules=""):
        root = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, root, True)
        with open(os.path.join(root, "LAYERS"), "w", encoding="utf-8") as f:
            f.write(LAYERS + modules + EXCEPTIONS + exceptions)
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as f:
                f.write(text)
        return root

    def test_cases(self):
        base_files = {
            "framework/clock.h": "#pragma once\n",
            "design/tokens.h": '#include "framework/clock.h"\n',
            "config/api.h": '#include "design/tokens.h"\n',  # same floor
            "base/http.h": '#include "config/api.h"\n#include <QString>\n#include "http.moc"\n',
            "global/auth.h": "#pragma once\n",
            "modules/login/page.h": '#include "global/auth.h"\n#include "modules/home/home.h"\n',
            "modules/home/home.h": "#pragma once\n",
            "main.cpp": '#include "modules/login/page.h"\n',
        }
        cases = [
            ("downward, same-floor and outside includes pass", {}, "", 0, []),
            (
                "an include of a higher floor fails and names both files and floors",
                {"base/http.cpp": '#include "base/http.h"\n\n#include "global/auth.h"\n'},
                "",
                1,
                ["app/base/http.cpp:3: includes global/auth.h (floor global above floor base)"],
            ),
            (
                "an include beside the file is resolved to its floor",
                {"framework/log.cpp": '#include "../modules/home/home.h"\n'},
                "",
                1,
                ["app/framework/log.cpp:1: includes modules/home/home.h (floor modules above floor framework)"],
            ),
            (
                "the app floor includes nothing above itself",
                {"global/start.cpp": '  #  include "main.cpp"\n'},
                "",
                1,
                ["app/global/start.cpp:1: includes main.cpp (floor app above floor global)"],
            ),
            (
                "a listed exception passes",
                {"base/http.cpp": '#include "global/auth.h"\n'},
                "base/http.cpp -> global/auth.h: the client names the service by name\n",
                0,
                [],
            ),
            (
                "an exception that matches nothing is reported",
                {},
                "base/http.cpp -> global/auth.h: gone\n",
                1,
                ["app/LAYERS: exception base/http.cpp -> global/auth.h no longer matches an include"],
            ),
            (
                "a folder missing from the floors fails",
                {"extras/tool.cpp": "int x;\n"},
                "",
                1,
                ["app/extras/tool.cpp:1: floor extras is not listed in app/LAYERS"],
            ),
        ]
        module_files = {
            "modules/mine/settings.h": "#pragma once\n",
            "modules/morphology/view.cpp": '#include "global/auth.h"\n',
        }
        module_lines = "mine:\nmorphology:\n"
        cases += [
            (
                "an include of a feature the line names passes",
                dict(module_files, **{"modules/morphology/view.cpp": '#include "modules/mine/settings.h"\n'}),
                "",
                0,
                [],
                "mine:\nmorphology: mine\n",
            ),
            (
                "an include of a feature the line does not name fails with both modules",
                dict(module_files, **{"modules/morphology/view.cpp": '#include "global/auth.h"\n\n#include "modules/mine/settings.h"\n'}),
                "",
                1,
                [
                    "app/modules/morphology/view.cpp:3: includes modules/mine/settings.h "
                    "(module morphology does not name mine in app/LAYERS [modules])"
                ],
                module_lines,
            ),
            (
                "a feature without a line fails",
                module_files,
                "",
                1,
                ["app/modules/morphology: module morphology has no line in app/LAYERS [modules]"],
                "mine:\n",
            ),
            (
                "a cycle among the lines fails and names it",
                dict(
                    module_files,
                    **{
                        "modules/morphology/view.cpp": '#include "modules/mine/settings.h"\n',
                        "modules/mine/settings.cpp": '#include "modules/morphology/view.cpp"\n',
                    },
                ),
                "",
                1,
                ["app/LAYERS:12: modules form a cycle: mine -> morphology -> mine"],
                "mine: morphology\nmorphology: mine\n",
            ),
            (
                "a named neighbour that is never included fails",
                module_files,
                "",
                1,
                ["app/LAYERS:13: module morphology names mine but includes nothing of it"],
                "mine:\nmorphology: mine\n",
            ),
            (
                "a line of a feature that does not exist fails",
                module_files,
                "",
                1,
                ["app/LAYERS:14: module quests does not exist under app/modules"],
                "mine:\nmorphology:\nquests:\n",
            ),
        ]
        for name, extra, exceptions, code, lines, *modules in cases:
            with self.subTest(name):
                files = dict(base_files)
                files.update(extra)
                root = self.plant(files, exceptions, modules[0] if modules else "")
                stamp = os.path.join(root, "stamp")
                got_code, out = run(root, "--stamp", stamp)
                self.assertEqual(got_code, code, out)
                for line in lines:
                    self.assertIn(line, out.splitlines())
                # Only a passing tree leaves the stamp that lets the build go on.
                self.assertEqual(os.path.exists(stamp), code == 0)
                if code:
                    self.assertEqual(len(out.splitlines()), len(lines) + 1, out)

    def test_the_learning_modes_reach_only_their_shared_kit(self):
        # The tree's own feature lines, on a planted tree with one header per feature.
        with open(os.path.join(TREE, "LAYERS"), encoding="utf-8") as f:
            layers = f.read()
        features = [line.split(":")[0].strip() for line in layers.split("[modules]")[1].split("[exceptions]")[0]
                    .splitlines() if ":" in line and not line.lstrip().startswith("#")]
        modes = ["progressive_learning", "flashcard_learning", "traditional_learning"]
        for mode in modes:
            self.assertIn(mode, features)
        for mode in modes:
            for other in modes + ["learning_run"]:
                if other == mode:
                    continue
                with self.subTest(mode=mode, other=other):
                    root = tempfile.mkdtemp()
                    self.addCleanup(shutil.rmtree, root, True)
                    with open(os.path.join(root, "LAYERS"), "w", encoding="utf-8") as f:
                        f.write(layers)
                    for feature in features:
                        os.makedirs(os.path.join(root, "modules", feature))
                        with open(os.path.join(root, "modules", feature, "a.h"), "w", encoding="utf-8") as f:
                            f.write("#pragma once\n")
                    with open(os.path.join(root, "modules", mode, "b.cpp"), "w", encoding="utf-8") as f:
                        f.write('#include "modules/%s/a.h"\n' % other)
                    code, out = run(root)
                    # The planted tree names features it does not use, which the check also
                    # reports: only the line of the planted include tells.
                    if other == "learning_run":
                        self.assertNotIn("b.cpp", out)
                    else:
                        self.assertNotEqual(code, 0, out)
                        self.assertIn("app/modules/%s/b.cpp:1: includes modules/%s/a.h (module %s does not name %s"
                                      % (mode, other, mode, other), out)

    def test_the_tree_keeps_to_its_floors(self):
        code, out = run(TREE)
        self.assertEqual(code, 0, out)


if __name__ == "__main__":
    unittest.main(verbosity=2)
