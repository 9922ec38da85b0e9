#!/usr/bin/env python3
"""The colour check lists literal colours outside app/design and the style headers, and passes a clean tree."""

import os
import subprocess
import sys
import shutil
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-colours")
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


def run(root):
    result = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True, check=False)
    return result.returncode, result.stdout.splitlines(), result.stderr


def plant(test, files):
    root = tempfile.mkdtemp()
    test.addCleanup(shutil.rmtree, root, True)
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)
    return root


CLEAN = {
    "app/design/palette.h": "inline constexpr QRgb accent = 0xFF6849DD;\n",
    "app/modules/home/home_style.h": "inline constexpr QRgb tile = 0xFFF1F5F9;\n",
    "app/widgets/card_palette.h": 'const QColor edge("#E2E8F0");\n',
    "app/modules/home/home_page.cpp": (
        "// 0xFF6849DD is the accent; see palette.h\n"
        "/* QColor(0x12, 0x34, 0x56) in a block\n   comment */\n"
        "const QColor tile(HomeStyle::tile);\n"
        'const QString sheet = QStringLiteral("color: %1; background: transparent;").arg(c.name());\n'
        'const QString title = QStringLiteral("第 #12 期");\n'
    ),
}


class CheckColoursTest(unittest.TestCase):
    def test_a_clean_tree_passes(self):
        code, out, err = run(plant(self, CLEAN))
        self.assertEqual(code, 0, "\n".join(out) + err)
        self.assertEqual(out, [])

    def test_each_literal_is_listed_with_its_file_and_line(self):
        cases = [
            ("an ARGB constant", "const QRgb c = 0xFF4CAF50;"),
            ("a colour from numbers", "QColor c(0x9E, 0x9E, 0x9E);"),
            ("an ARGB colour", "p.setPen(QColor::fromRgba(0x90000000));"),
            ("a named colour string", 'QColor c("#6849DD");'),
            ("a hex colour in a style sheet", 'w->setStyleSheet(QStringLiteral("color: #333;"));'),
            ("rgba() in a style sheet", 'w->setStyleSheet("border: 1px solid rgba(0, 0, 0, 0.1);");'),
            ("a colour name in a style sheet", 'w->setStyleSheet(QStringLiteral("QPushButton { background: white; }"));'),
            ("a colour name after other values", 'w->setStyleSheet("border: 2px solid grey;");'),
        ]
        for name, line in cases:
            with self.subTest(name):
                files = dict(CLEAN)
                files["app/modules/home/home_page.cpp"] += "void f()\n{\n    " + line + "\n}\n"
                code, out, err = run(plant(self, files))
                self.assertEqual(code, 1, name)
                self.assertEqual(out, ["app/modules/home/home_page.cpp:9: " + line])
                self.assertIn("1 literal colour(s)", err)

    def test_only_app_design_and_style_headers_may_name_colours(self):
        files = dict(CLEAN)
        # A header that is not a style header, and a source beside a style header.
        files["app/modules/home/home_tile.h"] = "inline constexpr QRgb tile = 0xFFF1F5F9;\n"
        files["app/modules/home/home_style.cpp"] = "const QColor tile(0xF1, 0xF5, 0xF9);\n"
        code, out, _ = run(plant(self, files))
        self.assertEqual(code, 1)
        self.assertEqual(
            sorted(out),
            [
                "app/modules/home/home_style.cpp:1: const QColor tile(0xF1, 0xF5, 0xF9);",
                "app/modules/home/home_tile.h:1: inline constexpr QRgb tile = 0xFFF1F5F9;",
            ],
        )

    def test_the_tree_has_no_literal_colour(self):
        code, out, err = run(ROOT)
        self.assertEqual(code, 0, "\n".join(out) + err)


if __name__ == "__main__":
    unittest.main(verbosity=2)
