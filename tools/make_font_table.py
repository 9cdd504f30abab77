#!/usr/bin/python3
"""Turns the 8 x 16 console font default8x16.psf.gz into display/font_cp437.inc.

The font comes from Debian's console-data package (GPL-2.0). Its glyphs are in
code page 437 order already; this tool checks that against the font's own
Unicode table and against the Unicode table of screen/cp437.h, then writes 256
glyph initialisers of 16 bytes, one byte per row from the top, most
significant bit the leftmost pixel.

    tools/make_font_table.py              regenerate display/font_cp437.inc
    tools/make_font_table.py --check      fail if the committed table is stale
    tools/make_font_table.py --show 0x84 ö
                                          print glyphs as ASCII art

Only the Python standard library is used. Exit status: 0 when the table was
written (or is current) and every check passed, 1 when a check failed or the
committed table differs, 2 when the font cannot be read.
"""

import argparse
import gzip
import hashlib
import pathlib
import re
import subprocess
import sys
import unicodedata

REPO = pathlib.Path(__file__).resolve().parent.parent
DEFAULT_FONT = pathlib.Path("/usr/share/consolefonts/default8x16.psf.gz")
DEFAULT_OUTPUT = REPO / "display" / "font_cp437.inc"
DEFAULT_CP437_HEADER = REPO / "screen" / "cp437.h"
FONT_PACKAGE = "console-data"
FONT_COPYRIGHT = pathlib.Path("/usr/share/doc/console-data/copyright")

PSF1_MAGIC = b"\x36\x04"
PSF1_MODE_512 = 0x01
PSF1_MODE_HAS_TABLE = 0x02
PSF1_MODE_HAS_SEQUENCES = 0x04
PSF1_SEPARATOR = 0xFFFF
PSF1_SEQUENCE_START = 0xFFFE
GLYPH_COUNT = 256
GLYPH_HEIGHT = 16


class FontError(Exception):
    pass


class Font:
    """A PSF1 font of 256 glyphs, 8 pixels wide, with its Unicode table."""

    def __init__(self, glyphs, unicode_table):
        self.glyphs = glyphs  # 256 bytes objects of GLYPH_HEIGHT rows
        self.unicode_table = unicode_table  # 256 lists of code points (may be empty)


def read_psf1(data):
    if len(data) < 4 or data[0:2] != PSF1_MAGIC:
        raise FontError("not a PSF1 font (magic 0x36 0x04 missing)")
    mode = data[2]
    charsize = data[3]
    if charsize != GLYPH_HEIGHT:
        raise FontError(f"glyphs are {charsize} bytes high, expected {GLYPH_HEIGHT}")
    count = 512 if mode & PSF1_MODE_512 else 256
    if count != GLYPH_COUNT:
        raise FontError(f"font has {count} glyphs, expected {GLYPH_COUNT}")
    end_of_glyphs = 4 + count * charsize
    if len(data) < end_of_glyphs:
        raise FontError(f"font is truncated: {len(data)} bytes, glyphs need {end_of_glyphs}")
    glyphs = [data[4 + i * charsize : 4 + (i + 1) * charsize] for i in range(count)]

    unicode_table = [[] for _ in range(count)]
    if mode & PSF1_MODE_HAS_TABLE:
        table = data[end_of_glyphs:]
        if len(table) % 2:
            raise FontError("Unicode table has an odd number of bytes")
        values = [int.from_bytes(table[i : i + 2], "little") for i in range(0, len(table), 2)]
        index = 0
        in_sequence = False
        for value in values:
            if index >= count:
                raise FontError("Unicode table has entries past the last glyph")
            if value == PSF1_SEPARATOR:
                index += 1
                in_sequence = False
            elif value == PSF1_SEQUENCE_START:
                # What follows up to the separator are combining sequences;
                # they describe no single character of the glyph.
                in_sequence = True
            elif not in_sequence:
                unicode_table[index].append(value)
        if index != count:
            raise FontError(f"Unicode table ends after {index} of {count} glyphs")
    return Font(glyphs, unicode_table)


def load_font(path):
    try:
        raw = path.read_bytes()
    except OSError as error:
        raise FontError(f"cannot read {path}: {error.strerror}") from error
    try:
        data = gzip.decompress(raw) if raw[:2] == b"\x1f\x8b" else raw
    except (OSError, EOFError) as error:
        raise FontError(f"{path} is not a valid gzip file: {error}") from error
    return read_psf1(data), hashlib.sha256(raw).hexdigest()


def read_cp437_upper_half(header_path):
    """The Unicode of 0x80..0xFF from the Cp437UpperHalf table of cp437.h."""
    text = header_path.read_text(encoding="utf-8")
    match = re.search(r"Cp437UpperHalf\s*\{(.*?)\};", text, re.DOTALL)
    if not match:
        raise FontError(f"no Cp437UpperHalf table in {header_path}")
    entries = re.findall(r"U'((?:\\u[0-9A-Fa-f]{4})|(?:\\U[0-9A-Fa-f]{8})|[^'\\])'", match.group(1))
    characters = []
    for entry in entries:
        characters.append(int(entry[2:], 16) if entry.startswith("\\") else ord(entry))
    if len(characters) != 128:
        raise FontError(f"Cp437UpperHalf in {header_path} has {len(characters)} entries, not 128")
    return characters


def describe(code_point):
    name = unicodedata.name(chr(code_point), "")
    return f"U+{code_point:04X} {name}".rstrip()


def check_font(font, upper_half):
    """Lists every disagreement between the font, ASCII and cp437.h."""
    problems = []
    for code in range(0x20, 0x7F):
        if code not in font.unicode_table[code]:
            found = ", ".join(describe(c) for c in font.unicode_table[code]) or "nothing"
            problems.append(f"0x{code:02X}: ASCII {describe(code)} expected, font has {found}")
    for code in range(0x80, 0x100):
        wanted = upper_half[code - 0x80]
        if wanted not in font.unicode_table[code]:
            found = ", ".join(describe(c) for c in font.unicode_table[code]) or "nothing"
            problems.append(f"0x{code:02X}: cp437.h has {describe(wanted)}, font has {found}")
    # A character the font shows at another code would be typed into the
    # wrong glyph: every Unicode character belongs to one code only.
    owner = {}
    for code, code_points in enumerate(font.unicode_table):
        for code_point in code_points:
            if code_point in owner and owner[code_point] != code:
                problems.append(
                    f"{describe(code_point)} is in the font at both "
                    f"0x{owner[code_point]:02X} and 0x{code:02X}"
                )
            owner.setdefault(code_point, code)
    return problems


def package_version(package):
    try:
        result = subprocess.run(
            ["dpkg-query", "-W", "-f=${Version}", package],
            capture_output=True,
            text=True,
            check=False,
        )
    except OSError:
        return None
    return result.stdout.strip() if result.returncode == 0 and result.stdout.strip() else None


def render_table(font, font_path, font_sha256, version):
    package = f"{FONT_PACKAGE} {version}" if version else FONT_PACKAGE
    lines = [
        "// Generated by tools/make_font_table.py; do not edit, run the tool again.",
        f"// Source: {font_path.name} ({font_path})",
        f"// from the Debian package {package}, SHA-256",
        f"// {font_sha256}.",
        "// Licence: GPL-2.0, like the rest of the Linux console data (see display/FONT-LICENSE",
        f"// and {FONT_COPYRIGHT}).",
        "// 256 glyphs in code page 437 order, 16 rows each from the top, one byte per row,",
        "// most significant bit the leftmost pixel.",
    ]
    for code, rows in enumerate(font.glyphs):
        code_points = font.unicode_table[code]
        name = describe(code_points[0]) if code_points else "no Unicode character"
        lines.append(f"// 0x{code:02X} {name}")
        lines.append("{" + ", ".join(f"0x{row:02X}" for row in rows) + "},")
    return "\n".join(lines) + "\n"


def show_glyph(font, code):
    code_points = font.unicode_table[code]
    name = describe(code_points[0]) if code_points else "no Unicode character"
    print(f"0x{code:02X} {name}")
    for row in font.glyphs[code]:
        print("    " + "".join("X" if row & (0x80 >> bit) else "." for bit in range(8)))


def parse_code(text):
    """A code 0..255, or one character to look up in the font."""
    if len(text) == 1:
        return text
    try:
        code = int(text, 0)
    except ValueError:
        raise argparse.ArgumentTypeError(f"neither a code nor one character: {text}")
    if not 0 <= code < GLYPH_COUNT:
        raise argparse.ArgumentTypeError(f"not a code 0..255: {text}")
    return code


def code_of(font, wanted):
    if isinstance(wanted, int):
        return wanted
    for code, code_points in enumerate(font.unicode_table):
        if ord(wanted) in code_points:
            return code
    raise FontError(f"the font has no glyph for {describe(ord(wanted))}")


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--font", type=pathlib.Path, default=DEFAULT_FONT)
    parser.add_argument("--output", type=pathlib.Path, default=DEFAULT_OUTPUT)
    parser.add_argument("--cp437-header", type=pathlib.Path, default=DEFAULT_CP437_HEADER)
    parser.add_argument(
        "--check", action="store_true", help="compare with the committed table, write nothing"
    )
    parser.add_argument(
        "--show", type=parse_code, nargs="+", metavar="CODE", help="print glyphs, write nothing"
    )
    args = parser.parse_args(argv)

    try:
        font, font_sha256 = load_font(args.font)
        upper_half = read_cp437_upper_half(args.cp437_header)
    except (FontError, OSError) as error:
        print(f"make_font_table: {error}", file=sys.stderr)
        return 2

    if args.show:
        try:
            codes = [code_of(font, wanted) for wanted in args.show]
        except FontError as error:
            print(f"make_font_table: {error}", file=sys.stderr)
            return 2
        for code in codes:
            show_glyph(font, code)
        return 0

    problems = check_font(font, upper_half)
    for problem in problems:
        print(f"make_font_table: mismatch: {problem}", file=sys.stderr)

    table = render_table(font, args.font, font_sha256, package_version(FONT_PACKAGE))
    if args.check:
        try:
            current = args.output.read_text(encoding="utf-8")
        except OSError:
            current = None
        if current != table:
            print(f"make_font_table: {args.output} is not what the font gives", file=sys.stderr)
            return 1
        print(f"make_font_table: {args.output} is current")
    else:
        # Written even when a check failed: the glyphs are the font's either
        # way, and the mismatches above say what to mend in cp437.h.
        args.output.write_text(table, encoding="utf-8")
        print(f"make_font_table: wrote {args.output}")
    if problems:
        print(f"make_font_table: {len(problems)} mismatches", file=sys.stderr)
        return 1
    print("make_font_table: ASCII and 0x80..0xFF agree with the font's Unicode table")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
