#!/usr/bin/python3
"""Independent checks of the grade-engrave working pictures, for the tests.

    grade_oracle.py check MASK GRADE G XMIN YMIN RES MARGIN INNER_HEIGHT OUTLINES

MASK is the 1-bit picture of the outlines, GRADE the 24-bit levels picture. Pillow reads both and
ImageMagick's identify gives their sizes and depths; scipy's Euclidean distance transform of the
mask gives the levels trunc(d x 255 / G) that the grade picture must hold (within 1) wherever
the repair pass leaves a pixel alone (it only raises levels, so raised pixels are passed over);
shapely says which pixel centres lie inside OUTLINES under the alternate rule (a JSON list of point lists in drawing
units), mapped as the raster maps them. Prints "ok" or the first problem and exits 1.
"""

import json
import subprocess
import sys

import numpy
from PIL import Image
from scipy import ndimage
from shapely.geometry import Point, Polygon


def identify(path):
    return subprocess.run(["identify", "-format", "%w %h %z", path], check=True, capture_output=True,
                          text=True).stdout.split()


def check(mask_path, grade_path, g, xmin, ymin, res, margin, inner_height, outlines):
    mask_image = Image.open(mask_path)
    grade_image = Image.open(grade_path)
    if mask_image.mode not in ("1", "P") or grade_image.mode != "RGB":
        return f"modes {mask_image.mode} {grade_image.mode}"
    if mask_image.mode == "P" and tuple(mask_image.getpalette()[:3]) != (0, 0, 0):
        return "palette entry 0 is not black"
    w, h = mask_image.size
    if identify(mask_path) != [str(w), str(h), "1"] or identify(grade_path) != [str(w), str(h), "8"]:
        return f"identify: {identify(mask_path)} {identify(grade_path)}"
    white = numpy.array(mask_image.convert("L")) > 127
    grade = 255 - numpy.array(grade_image)[:, :, 0].astype(int)
    distance = ndimage.distance_transform_edt(white)
    expected = numpy.where(distance <= g, numpy.floor(distance * 255 / g), 255).astype(int)
    untouched = grade <= expected + 1
    if numpy.abs(grade - expected)[untouched].max() > 1:
        return "levels differ from the distance transform by more than 1"
    if untouched.sum() < 0.9 * grade.size:
        return "the repair pass raised too many pixels"
    if (grade[~white] != 0).any():
        return "a mask pixel has a level"
    # Filled under the alternate rule: where an odd number of outlines overlap.
    area = Polygon()
    for points in outlines:
        area = area.symmetric_difference(Polygon(points))
    boundary = area.boundary
    for row in range(0, h, max(1, h // 60)):
        for column in range(0, w, max(1, w // 60)):
            x = xmin + (column - margin) / res
            y = ymin + (inner_height - (row - margin)) / res
            centre = Point(x, y)
            if boundary.distance(centre) < 2.0 / res:
                continue
            if area.contains(centre) != bool(white[row, column]):
                return f"pixel {column},{row} ({x:.3f}, {y:.3f}): inside {area.contains(centre)}"
    return None


def main(argv):
    if len(argv) != 11 or argv[1] != "check":
        print(__doc__, file=sys.stderr)
        return 2
    problem = check(argv[2], argv[3], float(argv[4]), float(argv[5]), float(argv[6]), float(argv[7]),
                    int(argv[8]), float(argv[9]), json.loads(open(argv[10]).read()))
    print(problem or "ok")
    return 1 if problem else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
