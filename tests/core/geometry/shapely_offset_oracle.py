#!/usr/bin/python3
"""Shapely's offset of a path, to check the curve classes' Buffer against.

usage: shapely_offset_oracle.py INPUT.json
  INPUT: [{path, distance, join, samples}]: path [[x, y], ...] (closed when its ends meet),
  distance (positive offsets to the left of the direction of travel), join "round", "bevel" or
  "mitre", samples [[x, y], ...] taken along the offset under test.
  OUTPUT per case: a line "FORWARD SOURCE COUNT", then COUNT lines "x y":
    FORWARD  the largest distance from a sample to shapely's offset;
    SOURCE   the largest difference between a sample's distance to the path and |distance|;
    then points spread along shapely's offset (every 0.01), for the test to measure against the
    offset under test.
"""
import json
import math
import sys

from shapely.geometry import LinearRing, LineString, Point, Polygon

QUAD_SEGS = 2000      # round joins within 1e-7 of the true arc for the distances used
MITRE_LIMIT = 100.0   # extended corners run until they meet
JOINS = {"round": 1, "mitre": 2, "bevel": 3}
SPACING = 0.01


def is_closed(path):
    return len(path) > 3 and math.dist(path[0], path[-1]) <= 1e-9


def shapely_offset(path, distance, join):
    style = JOINS[join]
    if is_closed(path):
        # A closed path: the buffer's boundary on the side asked for. Left is inside for a
        # counter-clockwise ring.
        ccw = LinearRing(path).is_ccw
        inside = (distance > 0) == ccw
        grown = Polygon(path).buffer(-abs(distance) if inside else abs(distance), resolution=QUAD_SEGS,
                                     join_style=style, mitre_limit=MITRE_LIMIT)
        polygons = getattr(grown, "geoms", [grown])
        return [LineString(p.exterior.coords) for p in polygons if not p.is_empty]
    side = "left" if distance > 0 else "right"
    offset = LineString(path).parallel_offset(abs(distance), side, resolution=QUAD_SEGS, join_style=style,
                                              mitre_limit=MITRE_LIMIT)
    return list(getattr(offset, "geoms", [offset]))


def spread(line):
    coords = list(line.coords)
    points = [coords[0]]
    for a, b in zip(coords, coords[1:]):
        pieces = max(1, math.ceil(math.dist(a, b) / SPACING))
        points.extend((a[0] + (b[0] - a[0]) * k / pieces, a[1] + (b[1] - a[1]) * k / pieces)
                      for k in range(1, pieces + 1))
    return points


def check(case):
    lines = shapely_offset(case["path"], case["distance"], case["join"])
    path = LineString(case["path"])
    forward = 0.0
    source = 0.0
    for x, y in case["samples"]:
        point = Point(x, y)
        forward = max(forward, min(line.distance(point) for line in lines) if lines else math.inf)
        source = max(source, abs(path.distance(point) - abs(case["distance"])))
    points = [p for line in lines for p in spread(line)]
    print(f"{forward!r} {source!r} {len(points)}")
    for x, y in points:
        print(f"{x!r} {y!r}")


def main():
    with open(sys.argv[1]) as handle:
        for case in json.load(handle):
            check(case)


if __name__ == "__main__":
    main()
