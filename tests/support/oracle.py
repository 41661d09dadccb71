#!/usr/bin/python3
"""Independent answers for the tests, from shapely (GEOS) and scipy: the one oracle script, run by
tests/support/Oracle.cpp once per batch of commands.

Reads commands from the file named by the first argument and writes one result line per
command to the file named by the second. A command is "begin <kind> <id>", its fields, "end":

  offset          distance d, join round|mitre|bevel, closed 0|1, the source's parts and the
                  sample points of the library's offset curves. Answers "<id> above below
                  length": how far the samples lie beyond and inside the distance from the
                  exact source, and the reference length of the offset: the boundary of GEOS's
                  buffer of the densified source when it is closed, GEOS's parallel offset when
                  it is an open polyline. GEOS offsets open curved lines unreliably on their
                  inner side (its offset curve simplifies the densified input there and takes
                  its ends from chord normals, so that the length depends on the densification
                  by more than 1e-3); for open sources with arcs or smooth parts the reference
                  is the exact length of the untrimmed offset instead: for each smooth part its
                  length minus the distance times its total turning (scipy quadrature), plus
                  the corner pieces of the join style.
  buffer_holes    distance d, join and an open source's parts: the total length of the holes of
                  GEOS's buffer of the densified source. GEOS's offset curve is one line, a
                  section of the buffer's shell where there is one, else of its longest hole: of a
                  hook it leaves out the loop inside the curl, which is that hole.
  buffer_side     distance d and an open polyline: the length of the edge of GEOS's round buffer of
                  it that lies on the side of d (left when positive), by the side of its nearest
                  point on the polyline, without the end caps: what the trimmed offset with
                  round corners keeps, holes and all.
  ellipse_length  a b t0 t1: the arc length of the ellipse by quadrature.
  nurbs_eval      a NURBS part and parameters: its points by scipy's B-spline evaluation.
  nearest         a polyline and query points: shapely's distance and nearest point for each.
  bspline         degree, the knots, the control points and the parameters: the points of
                  scipy.interpolate.BSpline at each parameter.
  intersects      xmin xmax ymin ymax x1 y1 x2 y2: 1 when the segment meets the closed
                  rectangle, else 0.
  inside          a polygon and query points: per point 1 inside, -1 outside, 0 within 1e-6 of
                  the edge.
  simple          a polyline: 1 when shapely finds it simple (no crossing or touching of itself
                  but at the joint of a closed one), else 0.
  lines_intersect two polylines: 1 when they meet anywhere, else 0.
  buffer_area     distance, join and a polygon: the area of shapely's buffer of the polygon.
  time            distance, join, segments per quarter circle and polygons: the seconds shapely
                  spends buffering every polygon.
  buffer          distance, join, a polygon and a closed polyline: the area of the polygon's
                  buffer and the Hausdorff distance between its boundary and the polyline (sampled every 0.01).
  buffer_step     a step, then as buffer; the distance is GEOS's discrete Hausdorff distance
                  between both outlines densified to points at most the step apart.
  depths          polygons: per polygon the number of others that contain it (through an
                  STRtree), then the seconds that took.

Parts: "polyline n x y ...", "arc cx cy r a0 sweep" (signed sweep), "ellipse cx cy mx my nx
ny a b t0 t1" (point = c + a cos t M + b sin t N), "nurbs degree nk knots np x y ... nw w ...".
Lists of numbers and of points start with their count.
"""

import math
import sys
import time

import numpy as np
from scipy import integrate
from scipy.interpolate import BSpline
from scipy.spatial import cKDTree
from shapely.geometry import LineString, Point, Polygon, box
from shapely.ops import nearest_points
from shapely.strtree import STRtree

JOINS = {"round": 1, "mitre": 2, "bevel": 3}
MITRE_LIMIT = 5.0  # the mitre limit of platform/ge (GEOS's default)


class Tokens:
    def __init__(self, text):
        self.items = text.split()
        self.pos = 0

    def word(self):
        self.pos += 1
        return self.items[self.pos - 1]

    def num(self):
        return float(self.word())

    def int(self):
        return int(self.word())

    def points(self, n):
        return np.array([[self.num(), self.num()] for _ in range(n)])


# --- parts of a source curve

class PolylinePart:
    def __init__(self, t):
        self.pts = t.points(t.int())

    def dense(self):
        return self.pts

    def vertices(self):
        return self.pts

    def distance(self, pts):
        line = LineString(self.pts)
        return np.array([line.distance(Point(p)) for p in pts])

    def pieces(self):
        """Each straight or smooth piece: start tangent, end tangent, length, total turning."""
        out = []
        for a, b in zip(self.pts[:-1], self.pts[1:]):
            t = (b - a) / np.linalg.norm(b - a)
            out.append((t, t, float(np.linalg.norm(b - a)), 0.0))
        return out


def corner_length(t_in, t_out, distance, join):
    """Length that a corner adds to (or, turning towards the offset side, takes from) the offset."""
    turn = math.atan2(t_in[0] * t_out[1] - t_in[1] * t_out[0], np.dot(t_in, t_out))
    if abs(turn) < 1e-9:
        return 0.0
    d, half = abs(distance), abs(turn) / 2
    if turn * distance > 0:  # the curve turns towards the offset side: both offsets are cut back
        return -2 * d * math.tan(half)
    if join == "mitre" and math.cos(half) * MITRE_LIMIT < 1:
        # Squared off across the bisector MITRE_LIMIT * d from the corner: the two shortened
        # extensions and the cut between them.
        return 2 * d * (MITRE_LIMIT + 1) * math.tan(half / 2)
    return {"round": d * abs(turn), "bevel": 2 * d * math.sin(half), "mitre": 2 * d * math.tan(half)}[join]


class ArcPart:
    def __init__(self, t):
        self.c = np.array([t.num(), t.num()])
        self.r, self.a0, self.sweep = t.num(), t.num(), t.num()

    def at(self, a):
        return self.c + self.r * np.stack([np.cos(a), np.sin(a)], axis=-1)

    def dense(self):
        k = max(16, int(math.ceil(abs(self.sweep) / math.radians(0.01))))
        return self.at(self.a0 + self.sweep * np.linspace(0.0, 1.0, k + 1))

    def vertices(self):
        return self.at(np.array([self.a0, self.a0 + self.sweep]))

    def distance(self, pts):
        v = pts - self.c
        rho = np.hypot(v[:, 0], v[:, 1])
        delta = np.mod((np.arctan2(v[:, 1], v[:, 0]) - self.a0) * np.sign(self.sweep), 2 * math.pi)
        inside = delta <= abs(self.sweep) + 1e-15
        ends = self.vertices()
        to_ends = np.minimum(np.linalg.norm(pts - ends[0], axis=1), np.linalg.norm(pts - ends[1], axis=1))
        return np.where(inside, np.abs(rho - self.r), to_ends)

    def pieces(self):
        sign = 1.0 if self.sweep >= 0 else -1.0
        a1 = self.a0 + self.sweep
        t0 = sign * np.array([-math.sin(self.a0), math.cos(self.a0)])
        t1 = sign * np.array([-math.sin(a1), math.cos(a1)])
        return [(t0, t1, self.r * abs(self.sweep), self.sweep)]


class SmoothPart:
    """A smooth parametric part: nearest points by a k-d tree on a dense sampling, refined by
    Newton's method on (C(t) - p) . C'(t) = 0."""

    def dense(self):
        return self.eval(np.linspace(self.t0, self.t1, 8001))[0]

    def vertices(self):
        return self.eval(np.array([self.t0, self.t1]))[0]

    def distance(self, pts):
        ts = np.linspace(self.t0, self.t1, 4001)
        tree = cKDTree(self.eval(ts)[0])
        _, idx = tree.query(pts)
        lo = ts[np.maximum(idx - 1, 0)]
        hi = ts[np.minimum(idx + 1, len(ts) - 1)]
        t = ts[idx]
        for _ in range(12):
            c, d1, d2 = self.eval(t)
            diff = c - pts
            g = np.sum(diff * d1, axis=1)
            dg = np.sum(d1 * d1, axis=1) + np.sum(diff * d2, axis=1)
            step = np.where(np.abs(dg) > 0, g / np.where(dg == 0, 1, dg), 0)
            t = np.clip(t - step, lo, hi)
        best = np.linalg.norm(self.eval(t)[0] - pts, axis=1)
        ends = self.vertices()
        for e in ends:
            best = np.minimum(best, np.linalg.norm(pts - e, axis=1))
        return best

    def pieces(self):
        def derivs(t):
            _, d1, d2 = self.eval(np.array([t]))
            return d1[0], d2[0]
        speed = lambda t: float(np.linalg.norm(derivs(t)[0]))
        def turning_rate(t):
            d1, d2 = derivs(t)
            return float((d1[0] * d2[1] - d1[1] * d2[0]) / np.dot(d1, d1))
        breaks = self.breaks()
        length = sum(integrate.quad(speed, a, b, epsabs=1e-12, limit=400)[0] for a, b in zip(breaks[:-1], breaks[1:]))
        turning = sum(integrate.quad(turning_rate, a, b, epsabs=1e-12, limit=400)[0]
                      for a, b in zip(breaks[:-1], breaks[1:]))
        t0, t1 = derivs(self.t0)[0], derivs(self.t1)[0]
        return [(t0 / np.linalg.norm(t0), t1 / np.linalg.norm(t1), length, turning)]

    def breaks(self):
        return [self.t0, self.t1]


class EllipsePart(SmoothPart):
    def __init__(self, t):
        self.c = np.array([t.num(), t.num()])
        self.m = np.array([t.num(), t.num()])
        self.n = np.array([t.num(), t.num()])
        self.a, self.b, self.t0, self.t1 = t.num(), t.num(), t.num(), t.num()

    def eval(self, t):
        cos, sin = np.cos(t)[:, None], np.sin(t)[:, None]
        p = self.c + self.a * cos * self.m + self.b * sin * self.n
        d1 = -self.a * sin * self.m + self.b * cos * self.n
        d2 = -self.a * cos * self.m - self.b * sin * self.n
        return p, d1, d2


class NurbsPart(SmoothPart):
    def __init__(self, t):
        self.degree = t.int()
        self.knots = np.array([t.num() for _ in range(t.int())])
        self.ctrl = t.points(t.int())
        weights = [t.num() for _ in range(t.int())]
        self.w = np.array(weights) if weights else np.ones(len(self.ctrl))
        coeffs = np.column_stack([self.ctrl * self.w[:, None], self.w])
        self.h = BSpline(self.knots, coeffs, self.degree)
        self.h1 = self.derivative(1)
        self.h2 = self.derivative(2)
        self.t0 = self.knots[self.degree]
        self.t1 = self.knots[len(self.ctrl)]

    def breaks(self):
        inner = [k for k in np.unique(self.knots) if self.t0 < k < self.t1]
        return [self.t0] + inner + [self.t1]

    def derivative(self, order):
        """The derivative spline; None where repeated knots leave the curve without one (only
        the nearest-point search uses derivatives)."""
        try:
            return self.h.derivative(order) if order <= self.degree else None
        except (ValueError, FloatingPointError):
            return None

    def eval(self, t):
        t = np.clip(t, self.t0, self.t1)
        h = self.h(t)
        h1 = self.h1(t) if self.h1 is not None else np.zeros_like(h)
        h2 = self.h2(t) if self.h2 is not None else np.zeros_like(h)
        w, w1, w2 = h[:, 2:3], h1[:, 2:3], h2[:, 2:3]
        p = h[:, :2] / w
        d1 = (h1[:, :2] - p * w1) / w
        d2 = (h2[:, :2] - 2 * d1 * w1 - p * w2) / w
        return p, d1, d2


PARTS = {"polyline": PolylinePart, "arc": ArcPart, "ellipse": EllipsePart, "nurbs": NurbsPart}


def read_parts(t):
    parts = []
    for _ in range(t.int()):
        assert t.word() == "part"
        parts.append(PARTS[t.word()](t))
    return parts


def densify(parts):
    chunks = []
    for part in parts:
        pts = part.dense()
        if chunks and np.linalg.norm(chunks[-1][-1] - pts[0]) < 1e-12:
            pts = pts[1:]
        chunks.append(pts)
    return np.vstack(chunks)


# --- commands

def geos_offset_length(dense, distance, join, closed):
    style = JOINS[join]
    if closed:
        ring = dense if np.linalg.norm(dense[0] - dense[-1]) < 1e-12 else np.vstack([dense, dense[:1]])
        x, y = ring[:, 0], ring[:, 1]
        ccw = np.sum(x[:-1] * y[1:] - x[1:] * y[:-1]) > 0
        inward = (distance > 0) == ccw
        area = Polygon(ring).buffer(-abs(distance) if inward else abs(distance), resolution=256,
                                   join_style=style, mitre_limit=MITRE_LIMIT)
        polygons = getattr(area, "geoms", [area])
        return sum(p.exterior.length + sum(i.length for i in p.interiors) for p in polygons if not p.is_empty)
    side = "left" if distance > 0 else "right"
    offset = LineString(dense).parallel_offset(abs(distance), side, resolution=256, join_style=style,
                                               mitre_limit=MITRE_LIMIT)
    return offset.length


def exact_open_offset_length(parts, distance, join):
    total, previous = 0.0, None
    for part in parts:
        for t_start, t_end, length, turning in part.pieces():
            if previous is not None:
                total += corner_length(previous, t_start, distance, join)
            total += length - distance * turning
            previous = t_end
    return total


def offset_command(t):
    distance = t.num()
    join = t.word()
    closed = t.int() == 1
    parts = read_parts(t)
    samples = []
    for _ in range(t.int()):
        assert t.word() == "curve"
        samples.append(t.points(t.int()))
    pts = np.vstack(samples) if samples else np.zeros((0, 2))
    dist = np.min([part.distance(pts) for part in parts], axis=0) if len(pts) else np.zeros(0)
    above = float(np.max(dist - abs(distance))) if len(pts) else 0.0
    below_gap = abs(distance) - dist
    if join == "bevel" and len(pts):
        # A bevel cuts the corner, so its points may lie closer than the distance, but only to
        # the corner itself: within the distance of a vertex.
        corners = np.vstack([part.vertices() for part in parts])
        near_corner = cKDTree(corners).query(pts)[0] <= abs(distance) + 1e-9
        # Finite, so that the answer reads as a number where every point lies near a corner.
        below_gap = np.where(near_corner, -abs(distance), below_gap)
    below = float(np.max(below_gap)) if len(pts) else 0.0
    if closed or all(isinstance(part, PolylinePart) for part in parts):
        length = geos_offset_length(densify(parts), distance, join, closed)
    else:
        length = exact_open_offset_length(parts, distance, join)
    return f"{above:.12g} {below:.12g} {length:.12g}"


def buffer_holes_command(t):
    distance, join = t.num(), JOINS[t.word()]
    area = LineString(densify(read_parts(t))).buffer(abs(distance), resolution=256, join_style=join,
                                                     mitre_limit=MITRE_LIMIT)
    polygons = getattr(area, "geoms", [area])
    return f"{sum(i.length for p in polygons for i in p.interiors):.12g}"


def buffer_side_command(t):
    distance = t.num()
    pts = np.asarray(t.points(t.int()), dtype=float)
    area = LineString(pts).buffer(abs(distance), resolution=256, join_style=JOINS["round"])
    rings = [np.asarray(r.coords) for p in getattr(area, "geoms", [area]) for r in [p.exterior, *p.interiors]]
    starts, steps = pts[:-1], pts[1:] - pts[:-1]
    lengths = np.linalg.norm(steps, axis=1)
    units = steps / lengths[:, None]
    total = 0.0
    for ring in rings:
        mids, edge = (ring[1:] + ring[:-1]) / 2, np.linalg.norm(ring[1:] - ring[:-1], axis=1)
        rel = mids[:, None, :] - starts[None, :, :]
        along = np.clip(np.einsum("msk,sk->ms", rel, units), 0.0, lengths[None, :])
        feet = starts[None, :, :] + units[None, :, :] * along[:, :, None]
        nearest = np.argmin(np.linalg.norm(mids[:, None, :] - feet, axis=2), axis=1)
        rows = np.arange(len(mids))
        out = mids - feet[rows, nearest]
        at = along[rows, nearest]
        cross = lambda u: u[:, 0] * out[:, 1] - u[:, 1] * out[:, 0]
        side = cross(units[nearest])
        # At a vertex the nearest point is shared: its side is that of both pieces.
        at_start, at_end = at <= 1e-12, at >= lengths[nearest] - 1e-12
        before, after = np.maximum(nearest - 1, 0), np.minimum(nearest + 1, len(units) - 1)
        side = side + np.where(at_start & (nearest > 0), cross(units[before]), 0.0)
        side = side + np.where(at_end & (nearest < len(units) - 1), cross(units[after]), 0.0)
        cap = ((nearest == 0) & at_start & (np.einsum("mk,k->m", out, units[0]) < 0)) | (
            (nearest == len(units) - 1) & at_end & (np.einsum("mk,k->m", out, units[-1]) > 0))
        total += float(np.sum(edge[~cap & (side * distance > 0)]))
    return f"{total:.12g}"


def ellipse_length_command(t):
    a, b, t0, t1 = t.num(), t.num(), t.num(), t.num()
    value, _ = integrate.quad(lambda s: math.hypot(a * math.sin(s), b * math.cos(s)), t0, t1,
                              epsabs=1e-13, epsrel=1e-13, limit=200)
    return f"{value:.15g}"


def nurbs_eval_command(t):
    part = read_parts(t)[0]
    params = np.array([t.num() for _ in range(t.int())])
    pts = part.eval(params)[0]
    return " ".join(f"{v:.17g}" for v in pts.ravel())


def nearest_command(t):
    line = LineString(t.points(t.int()))
    out = []
    for q in t.points(t.int()):
        p = Point(q)
        near = nearest_points(line, p)[0]
        out += [line.distance(p), near.x, near.y]
    return " ".join(f"{v:.17g}" for v in out)


def bspline_command(t):
    degree = t.int()
    knots = np.array([t.num() for _ in range(t.int())])
    coords = t.points(t.int())
    params = [t.num() for _ in range(t.int())]
    spline = BSpline(knots, coords, degree)
    return " ".join(f"{v:.17g}" for u in params for v in spline(u))


def intersects_command(t):
    xmin, xmax, ymin, ymax, x1, y1, x2, y2 = (t.num() for _ in range(8))
    rectangle = box(xmin, ymin, xmax, ymax)
    segment = Point(x1, y1) if (x1, y1) == (x2, y2) else LineString([(x1, y1), (x2, y2)])
    return "1" if rectangle.intersects(segment) else "0"


def inside_command(t):
    polygon = Polygon(t.points(t.int()))
    out = []
    for q in t.points(t.int()):
        point = Point(q)
        if polygon.exterior.distance(point) <= 1e-6:
            out.append(0)
        else:
            out.append(1 if polygon.contains(point) else -1)
    return " ".join(str(v) for v in out)


def simple_command(t):
    return "1" if LineString(t.points(t.int())).is_simple else "0"


def lines_intersect_command(t):
    first, second = LineString(t.points(t.int())), LineString(t.points(t.int()))
    return "1" if first.intersects(second) else "0"


def scan_command(t):
    """Per height: the count, then the ascending x of the outline's boundary met by the line."""
    boundary = Polygon(t.points(t.int())).exterior
    xmin, _, xmax, _ = boundary.bounds
    out = []
    for _ in range(t.int()):
        y = t.num()
        met = boundary.intersection(LineString([(xmin - 2, y), (xmax + 2, y)]))
        xs = sorted(g.x for g in getattr(met, "geoms", [met]) if not g.is_empty)
        out += [str(len(xs))] + [f"{x:.17g}" for x in xs]
    return " ".join(out)


def buffer_area_command(t):
    distance, join = t.num(), JOINS[t.word()]
    polygon = Polygon(t.points(t.int()))
    return repr(polygon.buffer(distance, join_style=join, mitre_limit=MITRE_LIMIT).area)


def time_command(t):
    distance, join, resolution = t.num(), JOINS[t.word()], t.int()
    polygons = [Polygon(t.points(t.int())) for _ in range(t.int())]
    start = time.perf_counter()
    for polygon in polygons:
        polygon.buffer(distance, resolution=resolution, join_style=join, mitre_limit=MITRE_LIMIT)
    return f"{time.perf_counter() - start!r}"


def buffer_command(t):
    distance, join = t.num(), JOINS[t.word()]
    grown = Polygon(t.points(t.int())).buffer(distance, join_style=join, mitre_limit=MITRE_LIMIT)
    ring = LineString(t.points(t.int()))
    # Both ways, from points every 0.01 along each outline.
    def farthest(a, b):
        steps = int(a.length / 0.01) + 1
        return max(b.distance(a.interpolate(i * a.length / steps)) for i in range(steps + 1))
    return f"{grown.area!r} {max(farthest(grown.exterior, ring), farthest(ring, grown.exterior))!r}"


def buffer_step_command(t):
    """As buffer, but with GEOS's discrete Hausdorff distance between both outlines densified to
    points at most step apart (over by at most half a step): fast enough for hundreds."""
    step = t.num()
    distance, join = t.num(), JOINS[t.word()]
    grown = Polygon(t.points(t.int())).buffer(distance, join_style=join, mitre_limit=MITRE_LIMIT)
    ring = LineString(t.points(t.int()))

    def dense(line):
        xy = np.asarray(line.coords)
        out = [xy[:1]]
        for a, b in zip(xy[:-1], xy[1:]):
            pieces = max(1, min(100000, int(math.ceil(np.hypot(*(b - a)) / step))))
            out.append(a + (b - a) * (np.arange(1, pieces + 1)[:, None] / pieces))
        return LineString(np.vstack(out))

    return f"{grown.area!r} {dense(grown.exterior).hausdorff_distance(dense(ring))!r}"


def depths_command(t):
    """Per polygon: how many of the others contain it, found through an STRtree; then the time."""
    polygons = [Polygon(t.points(t.int())) for _ in range(t.int())]
    start = time.perf_counter()
    tree = STRtree(polygons)
    depths = [sum(1 for q in tree.query(p) if q is not p and q.contains(p)) for p in polygons]
    elapsed = time.perf_counter() - start
    return " ".join(str(d) for d in depths) + f" {elapsed!r}"


COMMANDS = {"depths": depths_command, "offset": offset_command, "buffer_holes": buffer_holes_command,
            "buffer_side": buffer_side_command,
            "ellipse_length": ellipse_length_command,
            "nurbs_eval": nurbs_eval_command, "nearest": nearest_command, "bspline": bspline_command,
            "intersects": intersects_command, "inside": inside_command, "simple": simple_command,
            "lines_intersect": lines_intersect_command, "time": time_command,
            "scan": scan_command, "buffer": buffer_command, "buffer_area": buffer_area_command,
            "buffer_step": buffer_step_command}


def main():
    with open(sys.argv[1]) as f:
        t = Tokens(f.read())
    lines = []
    while t.pos < len(t.items):
        assert t.word() == "begin"
        kind, ident = t.word(), t.word()
        lines.append(f"{ident} {COMMANDS[kind](t)}")
        assert t.word() == "end"
    with open(sys.argv[2], "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
