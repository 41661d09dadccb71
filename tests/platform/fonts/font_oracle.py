#!/usr/bin/python3
"""Independent reading of fonts with fontTools, for the font layer's tests.

font_oracle.py glyphs FONT CODEPOINT...
    Prints the font's table values and, per code point, the advance, the exact ink bounds and the
    outline as pen operations, all in design units:
        font UNITS_PER_EM WIN_ASCENT WIN_DESCENT AVG_WIDTH HHEA_ASCENT HHEA_DESCENT LINE_GAP MAX_ADVANCE
        glyph CODEPOINT missing
        glyph CODEPOINT ADVANCE (XMIN YMIN XMAX YMAX | empty)
        move X Y | line X Y | qcurve X Y ... [none] | curve X1 Y1 X2 Y2 X3 Y3 | close
font_oracle.py cubicfont PATH FAMILY
    Writes a CFF-flavoured OpenType font with a cubic 'O' (two circles of four curves) and a straight
    'L', and prints its 'O' as glyphs does.
"""
import sys

from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.recordingPen import RecordingPen
from fontTools.ttLib import TTFont


def number(value):
    return repr(float(value))


def print_font(font):
    os2 = font["OS/2"]
    hhea = font["hhea"]
    print("font", font["head"].unitsPerEm, os2.usWinAscent, os2.usWinDescent, os2.xAvgCharWidth,
          hhea.ascent, hhea.descent, hhea.lineGap, hhea.advanceWidthMax)


def print_glyph(font, codepoint):
    name = font.getBestCmap().get(codepoint)
    if name is None:
        print("glyph", codepoint, "missing")
        return
    glyphs = font.getGlyphSet()
    bounds_pen = BoundsPen(glyphs)
    glyphs[name].draw(bounds_pen)
    advance = font["hmtx"][name][0]
    bounds = "empty" if bounds_pen.bounds is None else " ".join(number(v) for v in bounds_pen.bounds)
    print("glyph", codepoint, advance, bounds)
    recording = RecordingPen()
    glyphs[name].draw(recording)
    words = {"moveTo": "move", "lineTo": "line", "qCurveTo": "qcurve", "curveTo": "curve"}
    for operator, points in recording.value:
        if operator in ("closePath", "endPath"):
            print("close")
            continue
        fields = [words[operator]]
        for point in points:
            fields += ["none"] if point is None else [number(point[0]), number(point[1])]
        print(" ".join(fields))


def glyphs_command(path, codepoints):
    font = TTFont(path)
    print_font(font)
    for codepoint in codepoints:
        print_glyph(font, int(codepoint))


def circle(pen, cx, cy, r, clockwise):
    k = 0.5523 * r
    if clockwise:
        pen.moveTo((cx, cy + r))
        pen.curveTo((cx + k, cy + r), (cx + r, cy + k), (cx + r, cy))
        pen.curveTo((cx + r, cy - k), (cx + k, cy - r), (cx, cy - r))
        pen.curveTo((cx - k, cy - r), (cx - r, cy - k), (cx - r, cy))
        pen.curveTo((cx - r, cy + k), (cx - k, cy + r), (cx, cy + r))
    else:
        pen.moveTo((cx, cy + r))
        pen.curveTo((cx - k, cy + r), (cx - r, cy + k), (cx - r, cy))
        pen.curveTo((cx - r, cy - k), (cx - k, cy - r), (cx, cy - r))
        pen.curveTo((cx + k, cy - r), (cx + r, cy - k), (cx + r, cy))
        pen.curveTo((cx + r, cy + k), (cx + k, cy + r), (cx, cy + r))
    pen.closePath()


def cubicfont_command(path, family):
    from fontTools.fontBuilder import FontBuilder
    from fontTools.pens.t2CharStringPen import T2CharStringPen

    builder = FontBuilder(1000, isTTF=False)
    builder.setupGlyphOrder([".notdef", "O", "L"])
    builder.setupCharacterMap({ord("O"): "O", ord("L"): "L"})
    charstrings = {}
    notdef = T2CharStringPen(500, None)
    charstrings[".notdef"] = notdef.getCharString()
    o = T2CharStringPen(700, None)
    circle(o, 350, 350, 330, True)
    circle(o, 350, 350, 230, False)
    charstrings["O"] = o.getCharString()
    letter_l = T2CharStringPen(500, None)
    letter_l.moveTo((80, 0))
    letter_l.lineTo((450, 0))
    letter_l.lineTo((450, 90))
    letter_l.lineTo((180, 90))
    letter_l.lineTo((180, 700))
    letter_l.lineTo((80, 700))
    letter_l.closePath()
    charstrings["L"] = letter_l.getCharString()
    builder.setupCFF(family.replace(" ", ""), {"FullName": family}, charstrings, {})
    builder.setupHorizontalMetrics({".notdef": (500, 0), "O": (700, 20), "L": (500, 80)})
    builder.setupHorizontalHeader(ascent=800, descent=-200)
    builder.setupNameTable({"familyName": family, "styleName": "Regular"})
    builder.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200,
                     xAvgCharWidth=600)
    builder.setupPost()
    builder.save(path)
    glyphs_command(path, [ord("O")])


def main():
    if sys.argv[1] == "glyphs":
        glyphs_command(sys.argv[2], sys.argv[3:])
    elif sys.argv[1] == "cubicfont":
        cubicfont_command(sys.argv[2], sys.argv[3])
    else:
        sys.exit("unknown command " + sys.argv[1])


if __name__ == "__main__":
    main()
