#!/usr/bin/python3
"""Builds the program's default SHX font, the small font "txt.shx" that the standard text style of
a DXF drawing names, from a Hershey stroke font of Debian's hershey-fonts-data.

The Hershey font (a .jhf file) holds the printable ASCII characters 32 to 126, one a line, each a
left and a right edge and strokes on a grid whose capital letters stand from y -12 to the base
line at y 9, y growing downwards. The SHX file is an "AutoCAD-86 shapes 1.0" text font: the font
information (its name carries the acknowledgements the Hershey fonts' licence asks to travel with
the data) and one shape per character. A shape lifts the pen, moves to each stroke's start, draws
the stroke as one list of x-y displacements and ends at the character's advance on the base line.
The capital height is the font's "above", so a character comes out one unit high per capital.

The output depends on the input alone: the same .jhf file gives the same bytes.

usage: make_shx_font.py <font.jhf> <out.shx>
"""
import os
import struct
import sys

FIRST_CODE = 32
LAST_CODE = 126
BASE_LINE = 9
CAP_TOP = -12
NAME = (
    "Hershey Simplex. The Hershey Fonts were originally created by Dr. A. V. Hershey while working at "
    "the U. S. National Bureau of Standards. The format of the Font data in this distribution was "
    "originally created by James Hurt, Cognition, Inc., 900 Technology Park Drive, Billerica, MA 01821."
)

PEN_DOWN, PEN_UP, DISPLACEMENT, DISPLACEMENTS = 1, 2, 8, 9


def read_glyphs(path):
    """The glyphs of a .jhf file in file order, each (left, right, strokes of (x, y) points).

    A glyph whose data runs past 72 columns may go on in the next line(s) in some copies of the
    fonts; the vertex count says how many pairs belong to it.
    """
    with open(path, encoding="ascii") as source:
        lines = [line.rstrip("\r\n") for line in source]
    glyphs = []
    at = 0
    while at < len(lines):
        line = lines[at]
        at += 1
        if not line.strip():
            continue
        count = int(line[5:8])
        data = line[8:]
        while len(data) < 2 * count and at < len(lines):
            data += lines[at]
            at += 1
        if len(data) < 2 * count:
            raise SystemExit(f"{path}: glyph {len(glyphs)} is cut short")
        pairs = [(ord(data[k]) - ord("R"), ord(data[k + 1]) - ord("R")) for k in range(0, 2 * count, 2)]
        left, right = pairs[0]
        strokes, stroke = [], []
        for pair in pairs[1:]:
            if pair == (-50, 0):  # " R": the pen lifts
                if stroke:
                    strokes.append(stroke)
                stroke = []
            else:
                stroke.append(pair)
        if stroke:
            strokes.append(stroke)
        glyphs.append((left, right, strokes))
    return glyphs


def signed(value):
    if not -128 <= value <= 127:
        raise SystemExit(f"displacement {value} does not fit a byte")
    return value & 0xFF


def shape(left, right, strokes):
    """One character's definition: an empty name, the byte code, the closing zero."""
    code = bytearray([0])
    x, y = 0, 0
    for stroke in strokes:
        points = [(px - left, BASE_LINE - py) for px, py in stroke]
        code.append(PEN_UP)
        sx, sy = points[0]
        if (sx, sy) != (x, y):
            code += bytes([DISPLACEMENT, signed(sx - x), signed(sy - y)])
        x, y = sx, sy
        moves = []
        for px, py in points[1:]:
            # A pair (0, 0) would end the list: a point on the last one adds nothing anyway.
            if (px, py) != (x, y):
                moves += [signed(px - x), signed(py - y)]
            x, y = px, py
        if moves:
            code += bytes([PEN_DOWN, DISPLACEMENTS, *moves, 0, 0])
    code.append(PEN_UP)
    advance = right - left
    if (advance, 0) != (x, y):
        code += bytes([DISPLACEMENT, signed(advance - x), signed(-y)])
    code.append(0)
    return bytes(code)


def font(glyphs):
    characters = glyphs[: LAST_CODE - FIRST_CODE + 1]
    if len(characters) != LAST_CODE - FIRST_CODE + 1:
        raise SystemExit(f"{len(characters)} glyphs, not the {LAST_CODE - FIRST_CODE + 1} printable ASCII characters")
    deepest = max(py - BASE_LINE for _, _, strokes in characters for stroke in strokes for _, py in stroke)
    info = NAME.encode("ascii") + bytes([0, BASE_LINE - CAP_TOP, max(deepest, 0), 0, 0])
    definitions = [(0, info)] + [(FIRST_CODE + k, shape(*glyph)) for k, glyph in enumerate(characters)]
    out = bytearray(b"AutoCAD-86 shapes 1.0\r\n\x1a")
    out += struct.pack("<HHH", 0, LAST_CODE, len(definitions))
    for number, definition in definitions:
        out += struct.pack("<HH", number, len(definition))
    for _, definition in definitions:
        out += definition
    return bytes(out)


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    data = font(read_glyphs(sys.argv[1]))
    target = sys.argv[2]
    os.makedirs(os.path.dirname(os.path.abspath(target)), exist_ok=True)
    # Written beside and moved into place, so a build that stops half way leaves no broken font.
    partial = target + ".part"
    with open(partial, "wb") as out:
        out.write(data)
    os.replace(partial, target)


if __name__ == "__main__":
    main()
