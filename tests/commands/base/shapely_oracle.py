#!/usr/bin/python3
"""Independent answers for the geometry tests and the offset benchmark, from shapely.

usage: shapely_oracle.py MODE INPUT.json
  buffer-within    cases [{polygon, distance, join, rings, tolerance}] -> per case "within" when
                   the given rings and the boundary of shapely's buffer lie within the tolerance
                   of each other (Hausdorff distance), else their Hausdorff distance ("inf" when
                   only one of them is empty)
  inside           cases [{polygon, points}] -> per point 1 inside, -1 outside, 0 within 1e-6 of
                   the edge
  time             {polygons, distance, join, resolution} -> seconds spent buffering every polygon
                   (resolution: segments per quarter circle)
"""
import json
import math
import sys
import time

from shapely.geometry import MultiLineString, Point, Polygon

QUAD_SEGS = 256          # arcs of radius 2 within 1e-5 of the true circle
MITRE_LIMIT = 100.0      # as far as the engine lets a sharp corner run
JOINS = {"round": 1, "mitre": 2}


def buffered(points, distance, join, resolution=QUAD_SEGS):
    return Polygon(points).buffer(distance, resolution=resolution, join_style=JOINS[join],
                                  mitre_limit=MITRE_LIMIT)


def boundary_lines(geometry):
    polygons = getattr(geometry, "geoms", [geometry])
    lines = []
    for polygon in polygons:
        if polygon.is_empty:
            continue
        lines.append(list(polygon.exterior.coords))
        lines.extend(list(ring.coords) for ring in polygon.interiors)
    return lines


def densified(line, spacing=0.05):
    """The line with extra vertices, so that the vertex-based Hausdorff distance also sees how
    far the middles of long segments stray."""
    points = [line[0]]
    for (x0, y0), (x1, y1) in zip(line, line[1:]):
        pieces = max(1, math.ceil(math.hypot(x1 - x0, y1 - y0) / spacing))
        points.extend((x0 + (x1 - x0) * k / pieces, y0 + (y1 - y0) * k / pieces) for k in range(1, pieces + 1))
    return points


def hausdorff(lines_a, lines_b):
    a = MultiLineString([densified(line) for line in lines_a])
    b = MultiLineString([densified(line) for line in lines_b])
    return a.hausdorff_distance(b)


def within(lines_a, lines_b, tolerance):
    """Each set of lines inside the other's tolerance band: the Hausdorff distance is at most
    the tolerance (the bands are polygons inside the true bands, so this errs on the strict
    side)."""
    a, b = MultiLineString(lines_a), MultiLineString(lines_b)
    return b.buffer(tolerance, resolution=4).covers(a) and a.buffer(tolerance, resolution=4).covers(b)


def buffer_within(cases):
    for case in cases:
        expected = boundary_lines(buffered(case["polygon"], case["distance"], case["join"]))
        actual = [ring for ring in case["rings"] if len(ring) >= 2]
        if not expected and not actual:
            print("within")
        elif not expected or not actual:
            print("inf")
        elif within(expected, actual, case["tolerance"]):
            print("within")
        else:
            print(hausdorff(expected, actual))


def inside(cases):
    for case in cases:
        polygon = Polygon(case["polygon"])
        for x, y in case["points"]:
            point = Point(x, y)
            if polygon.exterior.distance(point) <= 1e-6:
                print(0)
            else:
                print(1 if polygon.contains(point) else -1)


def timing(case):
    polygons = [Polygon(points) for points in case["polygons"]]
    join, distance, resolution = JOINS[case["join"]], case["distance"], case["resolution"]
    start = time.perf_counter()
    for polygon in polygons:
        polygon.buffer(distance, resolution=resolution, join_style=join, mitre_limit=MITRE_LIMIT)
    print(time.perf_counter() - start)


def main():
    mode, path = sys.argv[1], sys.argv[2]
    with open(path) as handle:
        data = json.load(handle)
    {"buffer-within": buffer_within, "inside": inside, "time": timing}[mode](data)


if __name__ == "__main__":
    main()
