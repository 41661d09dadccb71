#!/usr/bin/python3
"""Independent answers for the hit-point and pen tests, from shapely (GEOS).

    hitpen_oracle.py IN OUT

Each line of IN is one command; each gives one line "<id> <numbers>" in OUT:

  shots id gap n x y ... m x y ...   a polyline, the gap and the m shots placed on it. Answers
        the shot count minus the expected one and the largest distance of a shot from where it
        belongs: L the length, k = trunc(L / gap), step = L / k, shots at interpolate(i * step)
        for i = 0 .. k (one shot at the start when k = 0); on a closed polyline (ends within 0.01)
        the last is dropped when it lies closer than step / 2 to the first.
  cw id m x y ...       a traced pen circle: 1 when the ring runs counter-clockwise.
  entry id length ex ey n x y ...   the entry point and the traced outline: how far the outline's
        first point lies from the entry length along the line from the entry point through the
        outline's second point (project), and its distance from that line.
  overlap id length n x y ... m x y ...   a closed traced outline and the travel points after the
        tool's start: the distance of the first travel point from interpolate(L - length) along
        the outline, and the largest distance of a travel point from the outline.
"""

import math
import os
import sys

from shapely.geometry import LinearRing, LineString, Point

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cut_oracle  # noqa: E402


points = cut_oracle.points


def shots(tokens):
    gap = float(tokens[2])
    drawn, at = points(tokens, 3)
    placed, _ = points(tokens, at)
    line = LineString(drawn)
    k = math.trunc(line.length / gap)
    if k == 0:
        expected = [Point(drawn[0])]
    else:
        step = line.length / k
        expected = [line.interpolate(i * step) for i in range(k + 1)]
        closed = abs(drawn[0][0] - drawn[-1][0]) <= 0.01 and abs(drawn[0][1] - drawn[-1][1]) <= 0.01
        if closed and len(expected) >= 2 and expected[-1].distance(expected[0]) < step / 2:
            expected.pop()
    worst = max((Point(p).distance(e) for p, e in zip(placed, expected)), default=0.0)
    return [len(placed) - len(expected), worst]


def cw(tokens):
    traced, _ = points(tokens, 2)
    return [1.0 if LinearRing(traced).is_ccw else 0.0]


def entry(tokens):
    length = float(tokens[2])
    e = (float(tokens[3]), float(tokens[4]))
    traced, _ = points(tokens, 5)
    line = LineString([e, traced[1]])
    first = Point(traced[0])
    return [line.project(first) - length, line.distance(first)]


def overlap(tokens):
    length = float(tokens[2])
    traced, at = points(tokens, 3)
    travel, _ = points(tokens, at)
    line = LineString(traced)
    expected = line.interpolate(line.length - length)
    return [Point(travel[0]).distance(expected), max(line.distance(Point(p)) for p in travel)]


COMMANDS = {"shots": shots, "cw": cw, "entry": entry, "overlap": overlap}


def main(argv):
    return cut_oracle.answer(COMMANDS, argv)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
