#!/usr/bin/python3
"""Writes the DXF fixtures of the main program's reader rules with ezdxf and prints what ezdxf
makes of them, one line each:

  closing <cx> <cy> <radius>   the closing span of lwpolyline.dxf, by ezdxf.math.bulge_to_arc
  mtext <length>               the text of mtext.dxf, written as two 250-character "3" chunks and
                               a 100-character "1" chunk (the script fails when ezdxf wrote others)

usage: dxf_program_fixtures.py <folder>"""
import os
import sys

import ezdxf
from ezdxf.math import bulge_to_arc


def main():
    folder = sys.argv[1]
    doc = ezdxf.new("R2000", units=4)
    # Closed (flags 1) with a half circle from the last vertex back to the first.
    doc.modelspace().add_lwpolyline([(0, 0, 0), (10, 0, 0.25), (10, 5, 1.0)], format="xyb", close=True)
    doc.saveas(os.path.join(folder, "lwpolyline.dxf"))
    centre, _, _, radius = bulge_to_arc((10, 5), (0, 0), 1.0)
    print(f"closing {centre.x!r} {centre.y!r} {radius!r}")

    doc = ezdxf.new("R2000", units=4)
    text = "a" * 250 + "b" * 250 + "c" * 100
    doc.modelspace().add_mtext(text, dxfattribs={"char_height": 2.0, "insert": (1, 2)})
    path = os.path.join(folder, "mtext.dxf")
    doc.saveas(path)
    with open(path) as stream:
        lines = [line.strip() for line in stream]
    start = lines.index("MTEXT")
    end = next(i for i in range(start + 1, len(lines), 2) if lines[i] == "0")
    chunks = [(lines[i], len(lines[i + 1])) for i in range(start + 1, end, 2) if lines[i] in ("1", "3")]
    if chunks != [("3", 250), ("3", 250), ("1", 100)]:
        print(f"ezdxf wrote the chunks {chunks}")
        return 1
    print(f"mtext {len(text)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
