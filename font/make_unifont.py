#!/usr/bin/env python3
"""Generates the glyph table of the 16-pixel font from GNU Unifont.

    python3 font/make_unifont.py /usr/share/unifont/unifont.hex \
        /usr/share/unifont/plane00-combining.txt unifont_glyphs.cpp

The build runs it (font/CMakeLists.txt) on the files of Debian's unifont
package and compiles the result into the widefont library, so no program reads
a font file when it runs.

unifont.hex holds one glyph a line, "CODE:BITS": the code point in four hex
digits, then 32 hex digits for an 8 x 16 glyph or 64 for a 16 x 16 glyph, row 0
first, the leftmost pixel in the highest bit. The table keeps those digits as
they are, cut into 64-bit words: two words for a narrow glyph, four for a wide
one (wide_font.cpp reads the rows back out of the words).
plane00-combining.txt lists the code points that Unifont draws as marks over
the character before them ("CODE:OFFSET").

Which code points get a glyph:
- the Unifont fillers of unassigned code points (an inverse box with the code
  point's digits), the noncharacters U+FDD0 to U+FDEF, and the dotted boxes of
  control characters and of the line and paragraph separators are left out, so
  that the writer draws its replacement glyph for them;
- combining marks (general category Mn or Me, or listed as combining by
  Unifont) have zero width and keep their ink, to be drawn over the character
  before them; marks without a combining glyph in Unifont (variation
  selectors, the grapheme joiner, Mongolian free variation selectors) and
  format characters (Cf: joiners, direction marks, the soft hyphen) have
  zero width and no ink: they are dropped.

The general categories come from Python's unicodedata; a code point that
database does not know yet but Unifont draws with a real glyph (not its filler)
is kept as an ordinary character.

The output holds the ranges of consecutive code points of one kind, sorted, and
the words of all glyphs. Python 3 standard library only.
"""

import gzip
import sys
import unicodedata

# The kind bits of a range, as wide_font_table.h names them.
KIND_WIDE = 1  # 16 x 16 glyphs (else 8 x 16)
KIND_MARK = 2  # zero width: drawn over the character before
KIND_BLANK = 4  # zero width and no ink: no words stored

LEFT_OUT = {"Cc", "Cs", "Co", "Zl", "Zp"}


def openText(path):
    if path.endswith(".gz"):
        return gzip.open(path, "rt", encoding="ascii")
    return open(path, encoding="ascii")


def readHex(path):
    glyphs = {}
    with openText(path) as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line:
                continue
            code, _, bits = line.partition(":")
            codePoint = int(code, 16)
            if len(bits) not in (32, 64) or any(c not in "0123456789ABCDEFabcdef" for c in bits):
                sys.exit(f"{path}:{number}: a glyph is 32 or 64 hex digits")
            if codePoint > 0xFFFF:
                continue  # the Basic Multilingual Plane only
            glyphs[codePoint] = bits.upper()
    return glyphs


def readCombining(path):
    combining = set()
    with openText(path) as f:
        for line in f:
            line = line.strip()
            if line:
                combining.add(int(line.split(":")[0], 16))
    return combining


def isFiller(bits):
    # Unifont's glyph for an unassigned code point: a 14 x 14 inverse box whose
    # top, middle and bottom rows are solid, the digits cut out of it.
    if len(bits) != 64:
        return False
    rows = [bits[i : i + 4] for i in range(0, 64, 4)]
    return rows[0] == "0000" and rows[15] == "0000" and all(rows[r] == "7FFE" for r in (1, 7, 14))


def kindOf(codePoint, bits, combining):
    """The range kind of a glyph, or None when the code point gets none."""
    category = unicodedata.category(chr(codePoint))
    if category in LEFT_OUT:
        return None
    if category == "Cn" and (isFiller(bits) or 0xFDD0 <= codePoint <= 0xFDEF):
        return None  # unassigned, or a noncharacter
    wide = KIND_WIDE if len(bits) == 64 else 0
    if codePoint in combining:
        return wide | KIND_MARK
    if category in ("Mn", "Me", "Cf"):
        return KIND_MARK | KIND_BLANK
    return wide


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: make_unifont.py unifont.hex plane00-combining.txt output.cpp")
    glyphs = readHex(sys.argv[1])
    combining = readCombining(sys.argv[2])
    if 0xFFFD not in glyphs:
        sys.exit(f"{sys.argv[1]} has no replacement glyph U+FFFD")

    ranges = []  # [first, last, kind, word offset]
    words = []
    for codePoint in sorted(glyphs):
        bits = glyphs[codePoint]
        kind = kindOf(codePoint, bits, combining)
        if kind is None:
            continue
        last = ranges[-1] if ranges else None
        if not (last and last[1] == codePoint - 1 and last[2] == kind):
            ranges.append([codePoint, codePoint, kind, len(words)])
        ranges[-1][1] = codePoint
        if not kind & KIND_BLANK:
            words.extend(bits[i : i + 16] for i in range(0, len(bits), 16))

    out = [
        "// Generated by font/make_unifont.py from GNU Unifont's unifont.hex (GPL-2+ with",
        "// the font embedding exception); do not edit.",
        '#include "font/wide_font_table.h"',
        "",
        f"const WideRange wideRanges[{len(ranges)}] = {{",
    ]
    out += [f"    {{0x{f:04X}, 0x{l:04X}, {k}, {o}}}," for f, l, k, o in ranges]
    out += ["};", f"const int wideRangeCount = {len(ranges)};", ""]
    out.append(f"const std::uint64_t wideGlyphWords[{len(words)}] = {{")
    for i in range(0, len(words), 8):
        out.append("    " + " ".join(f"0x{w}," for w in words[i : i + 8]))
    out.append("};")
    with open(sys.argv[3], "w", encoding="ascii") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
