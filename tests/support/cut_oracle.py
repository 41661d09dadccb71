#!/usr/bin/python3
"""Independent answers for the cut contour tests, from shapely (GEOS).

    cut_oracle.py IN OUT

Each line of IN is one command; each gives one line "<id> <numbers>" in OUT:

  closed id gap n x y ... sx sy m x y ...   a closed contour (its drawn points), the close-gap
        length, the item's start point and the m cut points made of it. Answers the distance of
        the first cut point from the ring's point nearest to the start (project), of the last
        cut point from where the cut must end (interpolate, overlap past or gap before the
        start along the drawn direction), and the cut's length minus what it must be.
  ccw id m x y ...      the cut points of a circle: 1 when the ring runs counter-clockwise.
  open id n x y ... px py m x y ...   an open polyline, the previous end and the cut points:
        the cut's length minus the polyline's, and the distance of the first cut point from
        the polyline's end nearer to the previous end.
"""

import sys

from shapely.geometry import LinearRing, LineString, Point


def points(tokens, at):
    n = int(tokens[at])
    values = [float(v) for v in tokens[at + 1:at + 1 + 2 * n]]
    return [(values[2 * i], values[2 * i + 1]) for i in range(n)], at + 1 + 2 * n


def closed(tokens):
    gap = float(tokens[2])
    drawn, at = points(tokens, 3)
    start = Point(float(tokens[at]), float(tokens[at + 1]))
    cut, _ = points(tokens, at + 2)
    ring = LinearRing(drawn)
    length = ring.length
    along = ring.project(start)
    foot = ring.interpolate(along)
    if gap > 0:
        gap = max(gap, 0.1)
        end, cut_length = ring.interpolate((along + gap) % length), length + gap
    elif gap < 0 and length + gap > 0:
        end, cut_length = ring.interpolate((along + length + gap) % length), length + gap
    else:
        end, cut_length = foot, length
    return [Point(cut[0]).distance(foot), Point(cut[-1]).distance(end), LineString(cut).length - cut_length]


def ccw(tokens):
    cut, _ = points(tokens, 2)
    return [1.0 if LinearRing(cut).is_ccw else 0.0]


def open_line(tokens):
    drawn, at = points(tokens, 2)
    previous = Point(float(tokens[at]), float(tokens[at + 1]))
    cut, _ = points(tokens, at + 2)
    line = LineString(drawn)
    first, last = Point(drawn[0]), Point(drawn[-1])
    nearer = last if last.distance(previous) < first.distance(previous) else first
    return [LineString(cut).length - line.length, Point(cut[0]).distance(nearer)]


COMMANDS = {"closed": closed, "ccw": ccw, "open": open_line}


def answer(commands, argv):
    """Answers each line of the file argv[1] by the command its first word names, into argv[2]."""
    with open(argv[1]) as source, open(argv[2], "w") as out:
        for line in source:
            tokens = line.split()
            if tokens:
                numbers = commands[tokens[0]](tokens)
                out.write(tokens[1] + " " + " ".join(repr(v) for v in numbers) + "\n")
    return 0


def main(argv):
    return answer(COMMANDS, argv)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
