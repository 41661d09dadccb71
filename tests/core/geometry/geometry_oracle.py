#!/usr/bin/python3
"""Independent answers for the core geometry tests.

Reads commands, one per line, from the file named first and writes one answer line per command
to the file named second:
  bspline ID DEGREE K t_1..t_K N x_1 y_1 .. x_N y_N M u_1..u_M
      -> ID x_1 y_1 .. x_M y_M   (scipy.interpolate.BSpline at each u)
  intersects ID XMIN XMAX YMIN YMAX X1 Y1 X2 Y2
      -> ID 1 or 0               (shapely: the segment meets the closed rectangle)
"""
import sys

import numpy as np
from scipy.interpolate import BSpline
from shapely.geometry import LineString, Point, box


def bspline(fields):
    degree = int(fields[0])
    k = int(fields[1])
    knots = [float(v) for v in fields[2:2 + k]]
    rest = fields[2 + k:]
    n = int(rest[0])
    coords = np.array([float(v) for v in rest[1:1 + 2 * n]]).reshape(n, 2)
    rest = rest[1 + 2 * n:]
    m = int(rest[0])
    us = [float(v) for v in rest[1:1 + m]]
    spline = BSpline(np.array(knots), coords, degree)
    values = []
    for u in us:
        x, y = spline(u)
        values += [x, y]
    return values


def intersects(fields):
    xmin, xmax, ymin, ymax, x1, y1, x2, y2 = (float(v) for v in fields)
    rectangle = box(xmin, ymin, xmax, ymax)
    segment = Point(x1, y1) if (x1, y1) == (x2, y2) else LineString([(x1, y1), (x2, y2)])
    return [1 if rectangle.intersects(segment) else 0]


def main():
    commands = {"bspline": bspline, "intersects": intersects}
    with open(sys.argv[1]) as source, open(sys.argv[2], "w") as answers:
        for line in source:
            fields = line.split()
            if not fields:
                continue
            values = commands[fields[0]](fields[2:])
            answers.write(fields[1] + " " + " ".join(repr(float(v)) for v in values) + "\n")


if __name__ == "__main__":
    main()
