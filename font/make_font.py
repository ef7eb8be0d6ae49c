#!/usr/bin/env python3
"""Generates font/font.cpp, the built-in 8 x 8 font of raslabel, and the
table of the character that each code of the font draws.

The glyphs come from the 8-pixel-high VGA console fonts of Debian's
console-setup-linux package (public domain). Get them with

    apt-get download console-setup-linux
    dpkg -x console-setup-linux_*.deb /tmp/console-setup
    python3 font/make_font.py \
        /tmp/console-setup/usr/share/consolefonts > font/font.cpp

Each console font is a PSF file with a Unicode table. For every code of the
IBM PC character set (code page 437) the script looks up the glyph whose first
Unicode entry is that character (later entries are stand-ins, such as an arrow
for a triangle, and are not taken), trying the fonts in a fixed order:
Lat38-VGA8 first for letters, digits and signs (its ASCII has the shapes of the
IBM PC's 8 x 8 font), FullGreek-VGA8 first for the symbols, shades, boxes and
blocks, Uni2-VGA8 last. The few characters that none of them carries right are
drawn in DRAWN_ART below.

Then the text characters (ASCII, the Latin letters and signs 128 to 175 and
the Greek letters) are moved one pixel to the right when their rightmost column
is empty, so that letters and digits keep the leftmost column free and stand
one pixel apart; symbols, box-drawing characters and blocks stay where they are
so that they still join their neighbours. The glyphs in FIXED take the values
given there. The script checks the result and refuses to write a table that
breaks the rules of the font.

The character table (code page 437 as the font draws it: the symbols below
the blank, the house at 127, the no-break space at 255) needs no font. The
build writes it with

    python3 font/make_font.py --code-page code_page.cpp

into the build directory; the planner's labels look file names up in it.

Python 3 standard library only.
"""

import gzip
import os
import struct
import sys
import unicodedata

# Glyphs with fixed values: eight bytes from the top row down.
FIXED = {
    0: [0x00] * 8,
    1: [0x7E, 0x81, 0xA5, 0x81, 0xBD, 0x99, 0x81, 0x7E],
    32: [0x00] * 8,
    48: [0x3E, 0x63, 0x67, 0x6F, 0x7B, 0x73, 0x3E, 0x00],
    65: [0x18, 0x3C, 0x66, 0x66, 0x7E, 0x66, 0x66, 0x00],
    76: [0x78, 0x30, 0x30, 0x30, 0x31, 0x33, 0x7F, 0x00],
    95: [0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF],
    97: [0x00, 0x00, 0x3C, 0x06, 0x3E, 0x66, 0x3B, 0x00],
    103: [0x00, 0x00, 0x3B, 0x66, 0x66, 0x3E, 0x06, 0x7C],
    176: [0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88],
    196: [0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00],
    219: [0xFF] * 8,
    255: [0x00] * 8,
}

# Characters drawn for this table: those that none of the console fonts
# carries (peseta, reversed not, infinity, intersection, identical to) and the
# Greek letters, whose glyphs in the VGA console fonts are mixed up with other
# characters. They are drawn in their final place: letters leave the leftmost
# column free.
DRAWN_ART = {
    158: """
        .####...
        .##.##..
        .##.##..
        .####.#.
        .##..###
        .##...#.
        .##...##
        ........""",  # peseta sign
    169: """
        ........
        ........
        ........
        .######.
        .##.....
        .##.....
        ........
        ........""",  # reversed not sign
    224: """
        ........
        ........
        ..###.##
        .##.###.
        .##..#..
        .##.###.
        ..###.##
        ........""",  # alpha
    226: """
        .#######
        .##...##
        .##.....
        .##.....
        .##.....
        .##.....
        .##.....
        ........""",  # capital gamma
    228: """
        .#######
        .##...##
        ..##....
        ...##...
        ..##....
        .##...##
        .#######
        ........""",  # capital sigma
    229: """
        ........
        ........
        ..######
        .##.##..
        .##.##..
        .##.##..
        ..###...
        ........""",  # sigma
    231: """
        ........
        ..###.##
        .##.###.
        ....##..
        ....##..
        ....##..
        ....##..
        ........""",  # tau
    232: """
        .######.
        ...##...
        ..####..
        .##..##.
        ..####..
        ...##...
        .######.
        ........""",  # capital phi
    233: """
        ...###..
        ..##.##.
        .##...##
        .#######
        .##...##
        ..##.##.
        ...###..
        ........""",  # capital theta
    234: """
        ...###..
        ..##.##.
        .##...##
        .##...##
        ..##.##.
        ..##.##.
        .###.###
        ........""",  # capital omega
    235: """
        ....###.
        ...##...
        ....##..
        ..#####.
        .##..##.
        .##..##.
        ..####..
        ........""",  # delta
    236: """
        ........
        ........
        .###.##.
        ##.##.##
        ##.##.##
        .##.###.
        ........
        ........""",  # infinity
    237: """
        .....##.
        ....##..
        ..#####.
        .##.#.##
        .##.#.##
        ..#####.
        ..##....
        .##.....""",  # phi
    238: """
        ........
        ........
        ...####.
        ..##....
        ..#####.
        ..##....
        ...####.
        ........""",  # epsilon
    239: """
        ........
        ..####..
        .##..##.
        .##..##.
        .##..##.
        .##..##.
        .##..##.
        ........""",  # intersection
    240: """
        ........
        .######.
        ........
        .######.
        ........
        .######.
        ........
        ........""",  # identical to
}


def art_to_glyph(art):
    rows = art.split()
    assert len(rows) == 8 and all(len(row) == 8 for row in rows), art
    return [int(row.replace("#", "1").replace(".", "0"), 2) for row in rows]


DRAWN = {code: art_to_glyph(art) for code, art in DRAWN_ART.items()}

# Glyphs of a font that its Unicode table gives the wrong character: Lat38-VGA8
# holds an OE ligature under the code point of one quarter.
WRONG = {("Lat38-VGA8", 172)}

# Unicode of the 32 codes below the blank, which code page 437 shows as symbols.
LOW_SYMBOLS = (
    "\u0000\u263A\u263B\u2665\u2666\u2663\u2660\u2022\u25D8\u25CB\u25D9\u2642\u2640\u266A\u266B"
    "\u263C\u25BA\u25C4\u2195\u203C\u00B6\u00A7\u25AC\u21A8\u2191\u2193\u2192\u2190\u221F\u2194"
    "\u25B2\u25BC"
)

# Other code points under which the fonts may hold the same shape.
ALTERNATIVES = {0x25BA: [0x25B6], 0x25C4: [0x25C0]}

# The fonts in the order they are tried: Lat38-VGA8 for letters, digits and
# signs, FullGreek-VGA8 first for the symbols below the blank, the house and
# the shades, boxes and blocks.
TEXT_FONTS = ["Lat38-VGA8", "FullGreek-VGA8", "Uni2-VGA8"]
SYMBOL_FONTS = ["FullGreek-VGA8", "Uni2-VGA8", "Lat38-VGA8"]


def code_point(code):
    """The Unicode code point of a code page 437 character."""
    if code < 32:
        return ord(LOW_SYMBOLS[code])
    if code == 127:
        return 0x2302  # house
    if code == 255:
        return 0x00A0  # no-break space
    return ord(bytes([code]).decode("cp437"))


def is_text_character(code):
    """Letters, digits, punctuation, Latin and Greek letters: moved right."""
    return 33 <= code <= 126 or 128 <= code <= 175 or 224 <= code <= 235 or code in (237, 238)


def is_symbol(code):
    """The symbols below the blank, the house, shades, boxes and blocks."""
    return code < 32 or code == 127 or 176 <= code <= 223


def is_letter_or_digit(code):
    return chr(code).isascii() and chr(code).isalnum()


def load_psf1(path):
    """Glyphs of an 8-pixel-high PSF1 font and each glyph's first Unicode entry."""
    with gzip.open(path) as f:
        data = f.read()
    if data[:2] != b"\x36\x04":
        raise SystemExit(f"{path}: not a PSF1 font")
    mode, height = data[2], data[3]
    if height != 8:
        raise SystemExit(f"{path}: glyphs are {height} rows high, not 8")
    count = 512 if mode & 1 else 256
    glyphs = [list(data[4 + i * 8 : 12 + i * 8]) for i in range(count)]
    if not mode & 2:
        raise SystemExit(f"{path}: no Unicode table")
    primary = {}
    at = 4 + count * 8
    for index in range(count):
        first = True
        in_sequence = False
        while True:
            (value,) = struct.unpack_from("<H", data, at)
            at += 2
            if value == 0xFFFF:
                break
            if value == 0xFFFE:
                in_sequence = True
            elif first and not in_sequence:
                primary.setdefault(value, index)
                first = False
    return glyphs, primary


def find_glyph(fonts, order, code):
    point = code_point(code)
    for name in order:
        if (name, code) in WRONG:
            continue
        glyphs, primary = fonts[name]
        for candidate in [point] + ALTERNATIVES.get(point, []):
            if candidate in primary:
                return list(glyphs[primary[candidate]]), name
    return None, None


def build_table(font_dir):
    fonts = {}
    for name in sorted(set(TEXT_FONTS + SYMBOL_FONTS)):
        fonts[name] = load_psf1(os.path.join(font_dir, name + ".psf.gz"))
    table = []
    sources = []
    for code in range(256):
        if code in FIXED:
            table.append(list(FIXED[code]))
            sources.append("fixed")
            continue
        if code in DRAWN:
            table.append(list(DRAWN[code]))
            sources.append("drawn")
            continue
        order = SYMBOL_FONTS if is_symbol(code) else TEXT_FONTS
        glyph, name = find_glyph(fonts, order, code)
        if glyph is None:
            raise SystemExit(f"no glyph for code {code} (U+{code_point(code):04X})")
        if is_text_character(code) and all(row & 0x01 == 0 for row in glyph):
            glyph = [row >> 1 for row in glyph]
        table.append(glyph)
        sources.append(name)
    return table, sources


def check_table(table):
    problems = []
    for code, glyph in FIXED.items():
        if table[code] != glyph:
            problems.append(f"code {code} differs from its fixed value")
    for code in range(256):
        if not is_letter_or_digit(code):
            continue
        if any(row & 0x80 for row in table[code]):
            problems.append(f"code {code} uses the leftmost column")
        if chr(code) not in "gjpqy" and table[code][7] != 0:
            problems.append(f"code {code} uses the bottom row")
    if problems:
        raise SystemExit("\n".join(problems))


def character_name(code):
    if code == 0:
        return "null (blank)"
    if code == 255:
        return "no-break space (blank)"
    return unicodedata.name(chr(code_point(code)), f"U+{code_point(code):04X}").lower()


def write_source(table, sources, out):
    out.write("// Generated by font/make_font.py from Debian's console-setup-linux\n")
    out.write("// console fonts (public domain); see that script. Do not edit by hand.\n")
    out.write('#include "font/font.h"\n\n')
    out.write("// clang-format off\n")
    out.write("const std::uint8_t builtinFont[256][8] = {\n")
    for code, glyph in enumerate(table):
        values = ", ".join(f"0x{row:02X}" for row in glyph)
        out.write(f"    {{{values}}},  // {code:3d} {character_name(code)} ({sources[code]})\n")
    out.write("};\n")
    out.write("// clang-format on\n")


def write_code_page(out):
    out.write("// Generated by font/make_font.py --code-page. Do not edit.\n")
    out.write('#include "font/font.h"\n\n')
    out.write("// clang-format off\n")
    out.write("const std::uint16_t characterOfCode[256] = {\n")
    for first in range(0, 256, 8):
        values = ", ".join(f"0x{code_point(code):04X}" for code in range(first, first + 8))
        out.write(f"    {values},  // {first:3d}-{first + 7:3d}\n")
    out.write("};\n")
    out.write("// clang-format on\n")


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--code-page":
        with open(sys.argv[2], "w", encoding="ascii") as out:
            write_code_page(out)
        return
    if len(sys.argv) != 2:
        raise SystemExit(
            "usage: make_font.py <consolefonts directory> > font.cpp\n"
            "       make_font.py --code-page <code_page.cpp>"
        )
    table, sources = build_table(sys.argv[1])
    check_table(table)
    write_source(table, sources, sys.stdout)


if __name__ == "__main__":
    main()
