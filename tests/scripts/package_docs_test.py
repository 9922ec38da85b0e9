#!/usr/bin/env python3
"""The package's documents as the build writes them: the copyright file takes each licence text
whole as continuation lines and refuses texts that differ or are missing, and the gzip of the
changelog and the manual page is the same bytes for the same input, as `gzip -9n` writes it."""

import gzip
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "package-docs")
COMMON_APACHE = "/usr/share/common-licenses/Apache-2.0"

OFL_BODY = """-----------------------------------------------------------
SIL OPEN FONT LICENSE Version 1.1 - 26 February 2007
-----------------------------------------------------------

PREAMBLE
  The goals of the Open Font License (OFL) are ...

OTHER DEALINGS IN THE FONT SOFTWARE.
"""


class PackageDocsTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def path(self, name):
        return os.path.join(self.dir.name, name)

    def write(self, name, text):
        with open(self.path(name), "w", encoding="utf-8") as f:
            f.write(text)
        return self.path(name)

    def run_docs(self, *args):
        return subprocess.run([sys.executable, SCRIPT, *args], capture_output=True, text=True)

    def ofl_file(self, name, notice, body=OFL_BODY):
        return self.write(name, notice + "\n\nThis Font Software is licensed under the SIL OFL.\n\n\n" + body)

    def test_copyright_takes_each_licence_text_as_continuation_lines(self):
        template = self.write("copyright.in",
                              "Files: *\nLicense: X\nComment: it reads:\n@note@\n\nLicense: OFL-1.1\n@OFL-1.1@\n")
        note = self.write("note", "First line\n\n# Second, after a blank\n")
        a = self.ofl_file("a.txt", "Copyright 2011 A")
        # The same licence under another notice and without the last line break.
        b = self.ofl_file("b.txt", "Copyright 2015 B", OFL_BODY.rstrip("\n"))
        out = self.path("copyright")
        done = self.run_docs("copyright", template, out, "--text", f"note={note}", "--ofl", a, "--ofl", b,
                             "--apache", COMMON_APACHE)
        self.assertEqual(done.returncode, 0, done.stderr)
        with open(out, encoding="utf-8") as f:
            text = f.read()
        self.assertEqual(
            text,
            "Files: *\nLicense: X\nComment: it reads:\n First line\n .\n # Second, after a blank\n\n"
            "License: OFL-1.1\n"
            " -----------------------------------------------------------\n"
            " SIL OPEN FONT LICENSE Version 1.1 - 26 February 2007\n"
            " -----------------------------------------------------------\n"
            " .\n PREAMBLE\n   The goals of the Open Font License (OFL) are ...\n .\n"
            " OTHER DEALINGS IN THE FONT SOFTWARE.\n")
        # The notices are each font's own and stay out of the shared text.
        self.assertNotIn("Copyright 2011 A", text)

    def test_refuses_what_it_cannot_ship_with_the_reason_and_writes_nothing(self):
        template = self.write("copyright.in", "License: OFL-1.1\n@OFL-1.1@\n")
        good = self.ofl_file("good.txt", "Copyright A")
        other = self.ofl_file("other.txt", "Copyright B", OFL_BODY.replace("PREAMBLE", "PREFACE"))
        headless = self.write("headless.txt", "Copyright C\nSome other licence\n")
        with open(COMMON_APACHE, encoding="utf-8") as f:
            apache_edited = self.write("apache.txt", f.read().replace("2.0", "2.1"))
        unfilled = self.write("unfilled.in", "License: X\n@nothing@\n")
        inline = self.write("inline.in", "License: X @OFL-1.1@\n")
        cases = [
            ("licence texts differ", [template, "--ofl", good, "--ofl", other], "differs from"),
            ("no licence heading", [template, "--ofl", headless], "holds no"),
            ("not Debian's Apache text", [template, "--ofl", good, "--apache", apache_edited], "Apache"),
            ("placeholder without text", [unfilled], "nothing fills @nothing@"),
            ("placeholder inside a line", [inline, "--ofl", good], "inside a line"),
            ("no OFL files for the OFL text", [template], "needs --ofl"),
            ("missing licence file", [template, "--ofl", self.path("missing.txt")], "cannot read"),
        ]
        for name, (first, *rest), reason in cases:
            with self.subTest(name):
                out = self.path("copyright")
                done = self.run_docs("copyright", first, out, *rest)
                self.assertEqual(done.returncode, 1, done.stderr)
                self.assertIn(reason, done.stderr)
                self.assertFalse(os.path.exists(out))

    def test_gzip_is_best_compression_without_name_or_time(self):
        source = self.write("changelog", "zorvik (1.0.0-1) unstable; urgency=medium\n" * 20)
        first, second = self.path("one.gz"), self.path("two.gz")
        for out in (first, second):
            done = self.run_docs("gzip", source, out)
            self.assertEqual(done.returncode, 0, done.stderr)
        with open(first, "rb") as f:
            data = f.read()
        with open(second, "rb") as f:
            self.assertEqual(f.read(), data)
        with open(source, "rb") as f:
            self.assertEqual(gzip.decompress(data), f.read())
        flags, mtime, extra = data[3], int.from_bytes(data[4:8], "little"), data[8]
        self.assertEqual(flags & 0x08, 0)  # no file name
        self.assertEqual(mtime, 0)
        self.assertEqual(extra, 2)  # the best compression


if __name__ == "__main__":
    unittest.main()
