#!/usr/bin/env python3
"""The WOFF unwrapping of the build gives back, byte for byte, the sfnt a small WOFF was made from,
and refuses malformed files with the reason and without an output."""

import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "woff-to-sfnt")


def checksum(data):
    data += b"\0" * (-len(data) % 4)
    return sum(struct.unpack(f">{len(data) // 4}I", data)) & 0xFFFFFFFF


def padded(data):
    return data + b"\0" * (-len(data) % 4)


def make_tables(count, seed=1):
    """`count` tables under sorted tags: some compress well, some not, lengths not all on 4 bytes."""
    rng = random.Random(seed)
    tables = {}
    for i in range(count):
        tag = b"t%03d" % i
        if i % 2:
            tables[tag] = bytes(rng.randrange(256) for _ in range(5 + 7 * i))  # stored as is
        else:
            tables[tag] = (b"glyph %d " % i) * (40 + i) + b"\x01\x02\x03"  # deflated
    return tables


def make_sfnt(flavor, tables, search):
    """An sfnt laid out as OpenType lays one out: header, sorted records, padded tables."""
    search_range, entry_selector, range_shift = search
    out = struct.pack(">IHHHH", flavor, len(tables), search_range, entry_selector, range_shift)
    offset = 12 + 16 * len(tables)
    for tag in sorted(tables):
        out += struct.pack(">4sIII", tag, checksum(tables[tag]), offset, len(tables[tag]))
        offset += len(padded(tables[tag]))
    for tag in sorted(tables):
        out += padded(tables[tag])
    return out


def make_woff(flavor, tables, total_sfnt_size=None, order=None):
    """A WOFF 1.0 of `tables`: each deflated where that is smaller, as encoders do."""
    tags = order or sorted(tables)
    stored = {}
    for tag in tags:
        deflated = zlib.compress(tables[tag], 9)
        stored[tag] = deflated if len(deflated) < len(tables[tag]) else tables[tag]
    if total_sfnt_size is None:
        total_sfnt_size = 12 + 16 * len(tables) + sum(len(padded(t)) for t in tables.values())
    offset = 44 + 20 * len(tags)
    directory = b""
    data = b""
    for tag in tags:
        directory += struct.pack(">4sIIII", tag, offset + len(data), len(stored[tag]), len(tables[tag]),
                                 checksum(tables[tag]))
        data += padded(stored[tag])
    length = offset + len(data)
    header = struct.pack(">4sIIHHIHHIIIII", b"wOFF", flavor, length, len(tags), 0, total_sfnt_size, 1, 0,
                         0, 0, 0, 0, 0)
    return header + directory + data


def entry(woff, index):
    """The directory entry `index` of `woff`: tag, offset, stored length, length, checksum."""
    return list(struct.unpack_from(">4sIIII", woff, 44 + 20 * index))


def with_entry(woff, index, fields):
    return woff[:44 + 20 * index] + struct.pack(">4sIIII", *fields) + woff[44 + 20 * (index + 1):]


class WoffToSfntTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.dir, True)

    def convert(self, woff):
        source = os.path.join(self.dir, "in.woff")
        target = os.path.join(self.dir, "out.otf")
        if os.path.exists(target):
            os.remove(target)
        with open(source, "wb") as f:
            f.write(woff)
        result = subprocess.run([sys.executable, SCRIPT, source, target], capture_output=True, text=True,
                                check=False)
        out = None
        if os.path.exists(target):
            with open(target, "rb") as f:
                out = f.read()
        return result.returncode, result.stderr, out

    def test_round_trip_gives_back_the_sfnt(self):
        # Table counts on and off powers of two, with the header fields OpenType gives them.
        cases = [
            (1, (16, 0, 0)),
            (3, (32, 1, 16)),
            (4, (64, 2, 0)),
            (5, (64, 2, 16)),
            (11, (128, 3, 48)),
            (16, (256, 4, 0)),
        ]
        for flavor in (0x00010000, 0x4F54544F):
            for count, search in cases:
                with self.subTest(flavor=hex(flavor), tables=count):
                    tables = make_tables(count, seed=count)
                    woff = make_woff(flavor, tables)
                    # The fixture holds deflated and stored tables alike.
                    stored = [entry(woff, i) for i in range(count)]
                    if count > 1:
                        self.assertTrue(any(e[2] < e[3] for e in stored) and any(e[2] == e[3] for e in stored))
                    code, err, out = self.convert(woff)
                    self.assertEqual(code, 0, err)
                    self.assertEqual(out, make_sfnt(flavor, tables, search))

    def test_tables_sit_on_four_byte_boundaries_with_their_checksums(self):
        tables = make_tables(7)
        code, err, out = self.convert(make_woff(0x00010000, tables))
        self.assertEqual(code, 0, err)
        count = struct.unpack_from(">H", out, 4)[0]
        self.assertEqual(count, 7)
        end = 12 + 16 * count
        for i in range(count):
            tag, recorded, offset, length = struct.unpack_from(">4sIII", out, 12 + 16 * i)
            self.assertEqual(offset % 4, 0, tag)
            self.assertEqual(offset, end, tag)  # no gap, no overlap
            self.assertEqual(out[offset:offset + length], tables[tag])
            self.assertEqual(recorded, checksum(out[offset:offset + length]), tag)
            end = offset + length + (-length % 4)
            self.assertEqual(out[offset + length:end], b"\0" * (-length % 4), tag)
        self.assertEqual(end, len(out))

    def test_malformed_files_stop_with_the_reason_and_write_nothing(self):
        tables = make_tables(3)
        good = make_woff(0x00010000, tables)
        deflated = entry(good, 0)  # t000 is deflated, t001 stored
        self.assertLess(deflated[2], deflated[3])
        stored = entry(good, 1)
        self.assertEqual(stored[2], stored[3])

        def with_length(woff):
            return woff[:8] + struct.pack(">I", len(woff)) + woff[12:]

        corrupt = bytearray(good)
        corrupt[deflated[1] + 2:deflated[1] + 8] = b"\xff" * 6
        cases = [
            ("short", good[:30], "shorter than the 44-byte header"),
            ("woff2", b"wOF2" + good[4:], "is not b'wOFF'"),
            ("length", good + b"\0\0\0\0", "the header gives a length of"),
            ("reserved", good[:14] + b"\0\1" + good[16:], "reserved header field is 1"),
            ("no tables", with_length(good[:12] + b"\0\0" + good[14:44]), "has no tables"),
            ("directory", with_length(good[:12] + b"\0\x09" + good[14:44 + 20 * 3]), "runs past the end"),
            ("outside", with_entry(good, 1, stored[:1] + [len(good) - 4] + stored[2:]), "lies outside the file"),
            ("longer stored", with_entry(good, 1, stored[:2] + [stored[3] + 4, stored[3]] + stored[4:]),
             "more than its"),
            ("bad deflate", bytes(corrupt), "does not inflate"),
            ("inflated length", with_entry(good, 0, deflated[:3] + [deflated[3] + 8] + deflated[4:]),
             "the directory says"),
            ("order", make_woff(0x00010000, tables, order=[b"t001", b"t000", b"t002"]), "out of order"),
            ("repeated", with_entry(good, 1, [b"t000"] + stored[1:]), "out of order or repeated"),
            ("total", make_woff(0x00010000, tables, total_sfnt_size=1000), "the header gives an sfnt of 1000"),
        ]
        for name, woff, reason in cases:
            with self.subTest(name):
                code, err, out = self.convert(woff)
                self.assertEqual(code, 1, err)
                self.assertIn(reason, err)
                self.assertIn("in.woff", err)
                self.assertIsNone(out)
                self.assertFalse(os.path.exists(os.path.join(self.dir, "out.otf.partial")))


if __name__ == "__main__":
    unittest.main(verbosity=2)
