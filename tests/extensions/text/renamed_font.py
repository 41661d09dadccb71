#!/usr/bin/python3
"""A copy of a font under another family name, for tests that damage a font file of their own.

renamed_font.py SOURCE TARGET FAMILY CODEPOINT
    Writes SOURCE to TARGET with FAMILY as its family, full and PostScript names, and prints where
    the glyph of CODEPOINT lies in TARGET:
        glyph OFFSET LENGTH
"""
import sys

from fontTools.ttLib import TTFont


def main():
    source, target, family, codepoint = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    font = TTFont(source)
    names = {1: family, 3: family, 4: family, 6: family.replace(" ", ""), 16: family}
    for record in font["name"].names:
        if record.nameID in names:
            record.string = names[record.nameID]
    # The tables stay where they were, so that cutting the copy cuts what cutting the original would.
    font.save(target, reorderTables=False)
    written = TTFont(target)
    glyph = written.getGlyphID(written.getBestCmap()[codepoint])
    loca = written["loca"]
    start = written.reader.tables["glyf"].offset + loca[glyph]
    print("glyph", start, loca[glyph + 1] - loca[glyph])


if __name__ == "__main__":
    main()
