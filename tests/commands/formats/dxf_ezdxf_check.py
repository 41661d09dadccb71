#!/usr/bin/python3
"""Writes DXF fixtures with ezdxf (R12, R2000, R2018), writes ezdxf's own reading of each file in
world coordinates beside it (<name>.expected.json), reads each file with formats-dump --curves and
compares the two. A second file per version holds blocks and inserts, compared with ezdxf's
virtual_entities() applied level by level (a block's own members first, then its nested inserts).
A third holds TEXT in every alignment, read with formats-dump --text-calls: the point, height,
rotation and alignment handed to the mark text agree with ezdxf's placement.

usage: dxf_ezdxf_check.py <formats-dump> <folder>

Points agree within 1e-6; each bulge span is an arc of the same centre, radius and sweep; splines
with control points evaluate alike; a spline given by fit points alone passes through its fit
points within 1e-9 and stays within 1e-3 of ezdxf's construction of it; a POLYLINE fitted to a
spline is the line through ezdxf's evaluation of its frame (R12Spline)."""
import json
import math
import os
import subprocess
import sys

import ezdxf
from ezdxf.math import BSpline, Vec3, bulge_to_arc
from ezdxf.render import R12Spline

TOL = 1e-6
DOWN = (0, 0, -1)
FIT_POINTS = [(0, 0), (10, 5), (20, -3), (35, 8), (50, 0), (60, 12)]
FRAME_VERTEX = 16  # a control point of the frame of a POLYLINE fitted to a spline


def add_entities(msp, version):
    msp.add_line((1.5, 2.25), (-30.125, 40))
    msp.add_circle((5, 5), 2.5)
    msp.add_circle((12, -3), 4, dxfattribs={"extrusion": DOWN})
    msp.add_arc((10, 0), 3, 0, 90)
    msp.add_arc((10, 0), 3, 30, 200, dxfattribs={"extrusion": DOWN})
    msp.add_point((7, -8))
    for extrusion in ((0, 0, 1), DOWN):
        poly = msp.add_polyline2d([(0, 0), (10, 0), (10, 10), (0, 10)], dxfattribs={"extrusion": extrusion})
        for vertex, bulge in zip(poly.vertices, (0.5, 0, -1.0, 0.25)):
            vertex.dxf.bulge = bulge
        poly.close(True)
    # A POLYLINE fitted to a spline: the vertices on the curve, then the frame's control points.
    R12Spline([(0, 0), (10, 15), (25, 5), (40, 20), (50, 0)], degree=3, closed=False).render(msp, segments=12)
    if version == "R12":
        return
    points = [(0, 0, 0, 0, 0.4), (20, 0, 0, 0, 0), (20, 15, 0, 0, -0.7), (5, 25, 0, 0, 0)]
    for closed in (False, True):
        for extrusion in ((0, 0, 1), DOWN):
            msp.add_lwpolyline(points, format="xyseb", close=closed, dxfattribs={"extrusion": extrusion})
    msp.add_ellipse((3, 4), major_axis=(6, 2), ratio=0.5)
    msp.add_ellipse((3, 4), major_axis=(6, 2), ratio=0.5, start_param=0.3, end_param=2.5)
    msp.add_ellipse((-3, 4), major_axis=(0, 5), ratio=0.3, start_param=1.0, end_param=4.0,
                    dxfattribs={"extrusion": DOWN})
    control = [(0, 0), (10, 20), (30, 25), (45, 5), (60, 15)]
    msp.add_open_spline(control, degree=3)
    msp.add_rational_spline(control, [1.0, 2.5, 0.5, 3.0, 1.0], degree=3)
    msp.add_spline(FIT_POINTS)


def add_blocks(doc, version):
    segment = doc.blocks.new("SEG")
    segment.add_line((0, 0), (1, 0))
    based = doc.blocks.new("BASED", base_point=(1, 1))
    based.add_line((0, 0), (1, 0))
    # Each level defined before the block it inserts, so every user comes before its block.
    for level in range(1, 4):
        nest = doc.blocks.new(f"NEST{level}")
        nest.add_line((0, 0), (0, level))
        nest.add_blockref(f"NEST{level + 1}", (1, 0), dxfattribs={"rotation": 30 * level})
    doc.blocks.new("NEST4").add_line((0, 0), (2, 1))
    shapes = doc.blocks.new("SHAPES")
    shapes.add_arc((2, 1), 1.5, 20, 140)
    if version == "R12":
        poly = shapes.add_polyline2d([(0, 0), (4, 0), (4, 3)])
        for vertex, bulge in zip(poly.vertices, (0.5, -0.3, 0)):
            vertex.dxf.bulge = bulge
    else:
        shapes.add_lwpolyline([(0, 0, 0.5), (4, 0, -0.3), (4, 3, 0)], format="xyb")
        shapes.add_ellipse((1, 2), major_axis=(3, 1), ratio=0.4, start_param=0.5, end_param=4.0)
    msp = doc.modelspace()
    msp.add_blockref("SEG", (10, 10), dxfattribs={"xscale": 2, "yscale": 2, "zscale": 2, "rotation": 90})
    msp.add_blockref("BASED", (10, 10), dxfattribs={"xscale": -2, "yscale": 2, "zscale": 2, "rotation": 30})
    msp.add_blockref("SEG", (3, 4), dxfattribs={"xscale": -1, "yscale": -1})
    msp.add_blockref("NEST1", (-5, 2), dxfattribs={"rotation": 15})
    msp.add_blockref("SHAPES", (7, -3), dxfattribs={"xscale": -1.5, "yscale": 1.5, "zscale": 1.5, "rotation": 40})
    msp.add_blockref("SHAPES", (2, 5), dxfattribs={"extrusion": DOWN, "rotation": 10})


# The mark text's alignment type for each of ezdxf's alignments: aligned and fit texts sit at
# their first point as bottom-left.
ALIGN_TYPES = {"LEFT": 7, "CENTER": 8, "RIGHT": 9, "ALIGNED": 7, "MIDDLE": 5, "FIT": 7, "BOTTOM_LEFT": 7,
               "BOTTOM_CENTER": 8, "BOTTOM_RIGHT": 9, "MIDDLE_LEFT": 4, "MIDDLE_CENTER": 5, "MIDDLE_RIGHT": 6,
               "TOP_LEFT": 1, "TOP_CENTER": 2, "TOP_RIGHT": 3}


def add_texts(msp):
    from ezdxf.enums import TextEntityAlignment
    for i, align in enumerate(TextEntityAlignment):
        text = msp.add_text(f"T{i}", dxfattribs={"height": 1.5 + 0.25 * i, "rotation": 10.0 * i})
        text.set_placement((i, 2 * i), (i + 5, 2 * i + 1), align=align)


def compare_texts(doc, dump_text, version):
    calls = [line.split()[1:] for line in dump_text.splitlines() if line.startswith("text ")]
    got = [calls[i:i + 3] for i in range(0, len(calls), 3)]
    texts = [e for e in doc.modelspace() if e.dxftype() == "TEXT"]
    if len(got) != len(texts):
        return [f"texts {version}: {len(texts)} texts, {len(got)} conversions:\n{dump_text}"]
    problems = []
    for index, (text, (size, align, at)) in enumerate(zip(texts, got)):
        placement, p1, _ = text.get_placement()
        ok = (size[0] == "size" and abs(float(size[1]) - text.dxf.height) <= TOL and align[0] == "align"
              and int(align[1]) == ALIGN_TYPES[placement.name] and at[0] == "at"
              and near([float(at[1]), float(at[2])], [p1.x, p1.y])
              and abs(float(at[3]) - math.radians(text.dxf.rotation)) <= TOL)
        if not ok:
            problems.append(f"texts {version} text {index} ({placement.name}, {p1}): {size} {align} {at}")
    return problems


def expand(insert):
    """ezdxf's members of an insert, nested inserts after the block's own members."""
    own, nested = [], []
    for entity in insert.virtual_entities():
        (nested if entity.dxftype() == "INSERT" else own).append(entity)
    result = [expected(entity) for entity in own]
    for entity in nested:
        result += expand(entity)
    return result


def world_arc(ocs, start, end, bulge):
    """ezdxf's arc of a bulge span, in world coordinates."""
    centre, start_angle, end_angle, radius = bulge_to_arc(start, end, bulge)
    sweep = 4.0 * math.atan(bulge) * (1 if ocs.uz.z > 0 else -1)
    p1, p2, c = (ocs.to_wcs(Vec3(p)) for p in (start, end, centre))
    return {"kind": "arc", "centre": [c.x, c.y], "radius": radius, "start": [p1.x, p1.y], "end": [p2.x, p2.y],
            "sweep": sweep}


def world_spans(ocs, vertices, closed):
    spans = []
    count = len(vertices)
    for i in range(count if closed else count - 1):
        (x1, y1, b), (x2, y2, _) = vertices[i], vertices[(i + 1) % count]
        if b:
            spans.append(world_arc(ocs, (x1, y1), (x2, y2), b))
        else:
            p1, p2 = ocs.to_wcs(Vec3(x1, y1)), ocs.to_wcs(Vec3(x2, y2))
            spans.append({"kind": "line", "start": [p1.x, p1.y], "end": [p2.x, p2.y]})
    return spans


def spline_samples(tool, count=40):
    knots = tool.knots()
    low, high = knots[0], knots[-1]
    return [[p.x, p.y] for p in (tool.point(low + (high - low) * i / count) for i in range(count + 1))]


def expected(entity):
    kind = entity.dxftype()
    if kind == "LINE":
        return [{"kind": "line", "start": list(entity.dxf.start)[:2], "end": list(entity.dxf.end)[:2]}]
    if kind == "CIRCLE":
        c = entity.ocs().to_wcs(entity.dxf.center)
        return [{"kind": "circle", "centre": [c.x, c.y], "radius": entity.dxf.radius}]
    if kind == "POINT":
        return [{"kind": "point", "centre": list(entity.dxf.location)[:2]}]
    if kind == "ARC":
        c = entity.ocs().to_wcs(entity.dxf.center)
        s, e = entity.start_point, entity.end_point
        sweep = (entity.dxf.end_angle - entity.dxf.start_angle) % 360.0
        return [{"kind": "arc", "centre": [c.x, c.y], "radius": entity.dxf.radius, "start": [s.x, s.y],
                 "end": [e.x, e.y], "sweep": math.radians(sweep) * (1 if entity.dxf.extrusion.z > 0 else -1)}]
    if kind == "LWPOLYLINE":
        with entity.points("xyb") as points:
            return world_spans(entity.ocs(), list(points), entity.closed)
    if kind == "POLYLINE" and entity.dxf.flags & entity.SPLINE_FIT_VERTICES_ADDED:
        # The curve through as many points as the file has vertices off the frame, as ezdxf
        # evaluates the frame's spline.
        frame = [v.dxf.location for v in entity.vertices if v.dxf.flags & FRAME_VERTEX]
        on_curve = sum(1 for v in entity.vertices if not v.dxf.flags & FRAME_VERTEX)
        degree = 2 if entity.dxf.smooth_type == entity.QUADRATIC_BSPLINE else 3
        fitted = R12Spline(frame, degree, closed=False).approximate(on_curve - 1)
        return world_spans(entity.ocs(), [(p.x, p.y, 0) for p in fitted], False)
    if kind == "POLYLINE":
        vertices = [(v.dxf.location.x, v.dxf.location.y, v.dxf.bulge) for v in entity.vertices]
        return world_spans(entity.ocs(), vertices, entity.is_closed)
    if kind == "ELLIPSE":
        tool = entity.construction_tool()
        start, end = tool.start_param, tool.end_param
        if end <= start:
            end += 2 * math.pi
        params = [start + (end - start) * i / 16 for i in range(17)]
        return [{"kind": "ellipse", "params": params, "points": [[p.x, p.y] for p in tool.vertices(params)]}]
    if kind == "SPLINE":
        tool = entity.construction_tool()
        fit = [list(p)[:2] for p in entity.fit_points] if not entity.control_point_count() else []
        return [{"kind": "spline", "fit": fit, "samples": spline_samples(tool)}]
    raise ValueError(kind)


def parse_dump(text):
    items = []
    for line in text.splitlines():
        if line.startswith("item "):
            items.append([])
        elif line.startswith("  ") and items:
            items[-1].append(line.split(maxsplit=1))
    return items


def near(a, b, tol=TOL):
    return math.dist(a, b) <= tol


def ellipse_point(fields, t):
    cx, cy, ax, ay, bx, by, ra, rb = fields[:8]
    return [cx + ra * math.cos(t) * ax + rb * math.sin(t) * bx, cy + ra * math.cos(t) * ay + rb * math.sin(t) * by]


def nurbs_tool(text):
    degree, knots, data = text.split(";")
    values = [float(v) for v in data.split()]
    points = [(values[i], values[i + 1]) for i in range(0, len(values), 3)]
    weights = [values[i + 2] for i in range(0, len(values), 3)]
    return BSpline(points, order=int(degree) + 1, knots=[float(k) for k in knots.split()], weights=weights)


def compare(want, got, where):
    """Problems found between ezdxf's members and the dumped ones."""
    if len(want) != len(got):
        return [f"{where}: {len(want)} members expected, {len(got)} dumped: {got}"]
    problems = []
    for index, (w, (kind, text)) in enumerate(zip(want, got)):
        at = f"{where} member {index}"
        if kind == "nurbs":
            tool = nurbs_tool(text)
            if w["fit"]:
                problems += check_fit_spline(tool, w, at)
            elif any(not near(a, b) for a, b in zip(spline_samples(tool), w["samples"])):
                problems.append(f"{at}: spline differs")
            continue
        f = [float(v) for v in text.split()]
        if w["kind"] == "line":
            ok = kind == "line" and near(f[0:2], w["start"]) and near(f[2:4], w["end"])
        elif w["kind"] == "arc":
            ok = (kind == "arc" and near(f[0:2], w["centre"]) and abs(f[2] - w["radius"]) <= TOL
                  and abs(abs(f[7]) - abs(w["sweep"])) <= TOL)
            if ok and w["kind"] == "arc" and "sweep" in w:
                same = near(f[3:5], w["start"]) and near(f[5:7], w["end"]) and abs(f[7] - w["sweep"]) <= TOL
                reversed_ = near(f[3:5], w["end"]) and near(f[5:7], w["start"]) and abs(f[7] + w["sweep"]) <= TOL
                ok = same or reversed_
        elif w["kind"] == "circle":
            ok = kind == "arc" and near(f[0:2], w["centre"]) and abs(f[2] - w["radius"]) <= TOL
        elif w["kind"] == "point":
            ok = kind == "arc" and near(f[0:2], w["centre"])
        elif w["kind"] == "ellipse":
            ok = kind == "ellipse" and all(near(ellipse_point(f, t), p) for t, p in zip(w["params"], w["points"]))
        else:
            ok = False
        if not ok:
            problems.append(f"{at}: expected {w}, dumped {kind} {text}")
    return problems


def check_fit_spline(tool, want, at):
    problems = []
    fit = want["fit"]
    # The curve's parameters at the fit points are their chord lengths over [0, 1].
    lengths = [0.0]
    for a, b in zip(fit, fit[1:]):
        lengths.append(lengths[-1] + math.dist(a, b))
    for p, s in zip(fit, lengths):
        q = tool.point(s / lengths[-1])
        if not near((q.x, q.y), p, 1e-9):
            problems.append(f"{at}: misses fit point {p}: {q}")
    for a, b in zip(spline_samples(tool), want["samples"]):
        if not near(a, b, 1e-3):
            problems.append(f"{at}: strays from ezdxf's curve at {b}: {a}")
            break
    return problems


def main():
    dump, folder = sys.argv[1], sys.argv[2]
    os.makedirs(folder, exist_ok=True)
    problems = []
    for version, kind in ((v, k) for v in ("R12", "R2000", "R2018") for k in ("entities", "blocks", "texts")):
        doc = ezdxf.new(version)
        doc.header["$INSUNITS"] = 4
        if kind == "entities":
            add_entities(doc.modelspace(), version)
        elif kind == "blocks":
            add_blocks(doc, version)
        else:
            add_texts(doc.modelspace())
        path = os.path.join(folder, f"{kind}_{version}.dxf")
        doc.saveas(path)
        read = ezdxf.readfile(path)
        if kind == "texts":
            result = subprocess.run([dump, "--text-calls", path], capture_output=True, text=True)
            problems += compare_texts(read, result.stdout, version)
            continue
        want = []
        for e in read.modelspace():
            want += expand(e) if e.dxftype() == "INSERT" else [expected(e)]
        with open(path + ".expected.json", "w") as out:
            json.dump(want, out, indent=1)
        result = subprocess.run([dump, "--curves", path], capture_output=True, text=True)
        if result.returncode != 0:
            problems.append(f"{kind} {version}: formats-dump failed: {result.stdout}{result.stderr}")
            continue
        got = parse_dump(result.stdout)
        if len(got) != len(want):
            problems.append(f"{kind} {version}: {len(want)} entities, {len(got)} items:\n{result.stdout}")
            continue
        for index, (w, g) in enumerate(zip(want, got)):
            problems += compare(w, g, f"{kind} {version} entity {index}")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
