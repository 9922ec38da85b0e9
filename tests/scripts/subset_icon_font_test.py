#!/usr/bin/env python3
"""The icon font cut of the build keeps exactly the glyphs its table names, drawn as in the WOFF it
came from, and refuses a table the font cannot serve with the reason and without an output."""

import os
import subprocess
import sys
import tempfile
import unittest

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.recordingPen import RecordingPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "subset-icon-font")

# Code point -> (glyph name, the square's corners); each glyph is a different shape.
GLYPHS = {
    0xE001: ("home", (100, 0, 900, 800)),
    0xE002: ("star", (200, 100, 700, 950)),
    0xE003: ("bell", (50, 50, 400, 400)),
    0xF0463: ("rocket", (0, 0, 1000, 1000)),
}


def make_woff(path):
    builder = FontBuilder(1000, isTTF=True)
    names = [".notdef"] + [name for name, _ in GLYPHS.values()]
    builder.setupGlyphOrder(names)
    builder.setupCharacterMap({code: name for code, (name, _) in GLYPHS.items()})
    glyphs = {}
    for name in names:
        pen = TTGlyphPen(None)
        x0, y0, x1, y1 = dict(GLYPHS.values()).get(name, (0, 0, 500, 700))
        pen.moveTo((x0, y0))
        pen.lineTo((x0, y1))
        pen.lineTo((x1, y1))
        pen.lineTo((x1, y0))
        pen.closePath()
        glyphs[name] = pen.glyph()
    builder.setupGlyf(glyphs)
    builder.setupHorizontalMetrics({name: (600 + 10 * i, 0) for i, name in enumerate(names)})
    builder.setupHorizontalHeader(ascent=900, descent=-100)
    builder.setupNameTable({"familyName": "Test Icons", "styleName": "Regular"})
    builder.setupOS2()
    builder.setupPost()
    builder.font.flavor = "woff"
    builder.save(path)


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def outlines(font):
    glyph_set = font.getGlyphSet()
    drawn = {}
    for code, name in font.getBestCmap().items():
        pen = RecordingPen()
        glyph_set[name].draw(pen)
        drawn[code] = (pen.value, font["hmtx"][name][0])
    return drawn


class SubsetIconFontTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.woff = os.path.join(self.folder.name, "icons.woff")
        make_woff(self.woff)
        self.out = os.path.join(self.folder.name, "icons.otf")

    def tearDown(self):
        self.folder.cleanup()

    def run_script(self, table_text, macro="TEST_ICONS", woff=None):
        table = os.path.join(self.folder.name, "icons.h")
        with open(table, "w", encoding="utf-8") as f:
            f.write(table_text)
        return subprocess.run([sys.executable, SCRIPT, woff or self.woff, table, macro, self.out],
                              capture_output=True, text=True)

    def test_keeps_the_named_glyphs_as_the_woff_draws_them(self):
        table = (
            "#define OTHER_ICONS(X) \\\n    X(bell, 0xe003)\n\n"
            "#define TEST_ICONS(X) \\\n    X(home, 0xe001) \\\n    X(rocket, \"mdi-rocket\", 0xF0463)\n\n"
            "namespace Icons {}\n")
        result = self.run_script(table)
        self.assertEqual(result.returncode, 0, result.stderr)
        cut = TTFont(self.out)
        self.assertIsNone(cut.flavor)
        self.assertEqual(set(cut.getBestCmap()), {0xE001, 0xF0463})
        whole = outlines(TTFont(self.woff))
        for code, drawn in outlines(cut).items():
            self.assertEqual(drawn, whole[code], f"U+{code:04X}")
        self.assertEqual(cut["name"].getDebugName(1), "Test Icons")
        self.assertEqual(cut["head"].unitsPerEm, 1000)

        first = read_bytes(self.out)
        self.assertEqual(self.run_script(table).returncode, 0)
        self.assertEqual(read_bytes(self.out), first, "the same inputs gave another file")

    def test_refuses_what_it_cannot_cut(self):
        cases = [
            ("#define TEST_ICONS(X) \\\n    X(home, 0xe001) \\\n    X(gone, 0xe0ff)\n", None, "U+E0FF"),
            ("#define TEST_ICONS(X)\n", None, "names no icon"),
            ("#define OTHER_ICONS(X) \\\n    X(home, 0xe001)\n", None, "no #define TEST_ICONS"),
            ("#define TEST_ICONS(X) \\\n    X(home, 0xe001)\n", "not-a-font.woff", "not-a-font.woff"),
        ]
        broken = os.path.join(self.folder.name, "not-a-font.woff")
        with open(broken, "wb") as f:
            f.write(b"wOFF" + b"\0" * 40)
        for table, woff, reason in cases:
            with self.subTest(reason=reason):
                result = self.run_script(table, woff=os.path.join(self.folder.name, woff) if woff else None)
                self.assertEqual(result.returncode, 1)
                self.assertIn(reason, result.stderr)
                self.assertFalse(os.path.exists(self.out), "an output was written")
                self.assertFalse(os.path.exists(self.out + ".part"), "a partial output was left")


if __name__ == "__main__":
    unittest.main()
