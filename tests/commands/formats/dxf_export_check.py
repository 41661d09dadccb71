"""Reads an exported DXF file with ezdxf and prints what ezdxf makes of it, one line per entity,
for the export test to compare with the curves it wrote:

    AUDIT <errors> <fixes>
    LINE <handle> <colour> <start x> <start y> <end x> <end y>
    CIRCLE <handle> <colour> <centre x> <centre y> <radius>
    ARC <handle> <colour> <start x> <start y> <end x> <end y> <middle x> <middle y>
    ELLIPSE <handle> <colour> <start x> <start y> <end x> <end y> <middle x> <middle y>
    SPLINE <handle> <colour> then x y at 9 parameters spread evenly over the knots' range

Points come from ezdxf's construction tools.

    dxf_export_check.py --box FILE

prints the header's corners and the box ezdxf finds around the model space's entities:

    EXTMIN <x> <y>
    EXTMAX <x> <y>
    LIMMIN <x> <y>
    LIMMAX <x> <y>
    BOX <min x> <min y> <max x> <max y>"""
import sys

import ezdxf
import ezdxf.bbox


def middle_of_arc(arc):
    tool = arc.construction_tool()
    span = (tool.end_angle - tool.start_angle) % 360.0
    return list(tool.vertices([tool.start_angle + span / 2.0]))[0]


def middle_of_ellipse(ellipse):
    tool = ellipse.construction_tool()
    span = tool.param_span
    return list(tool.vertices([tool.start_param + span / 2.0]))[0]


def numbers(*points):
    return " ".join("%.9f %.9f" % (p.x, p.y) for p in points)


def main(path):
    doc = ezdxf.readfile(path)
    auditor = doc.audit()
    print("AUDIT %d %d" % (len(auditor.errors), len(auditor.fixes)))
    for entity in doc.modelspace():
        kind = entity.dxftype()
        head = "%s %s %d" % (kind, entity.dxf.handle, entity.dxf.color)
        if kind == "LINE":
            print(head, numbers(entity.dxf.start, entity.dxf.end))
        elif kind == "CIRCLE":
            print(head, "%.9f %.9f %.9f" % (entity.dxf.center.x, entity.dxf.center.y, entity.dxf.radius))
        elif kind == "ARC":
            tool = entity.construction_tool()
            print(head, numbers(tool.start_point, tool.end_point, middle_of_arc(entity)))
        elif kind == "ELLIPSE":
            tool = entity.construction_tool()
            print(head, numbers(tool.start_point, tool.end_point, middle_of_ellipse(entity)))
        elif kind == "SPLINE":
            tool = entity.construction_tool()
            knots = tool.knots()
            first, last = knots[tool.degree], knots[len(knots) - tool.degree - 1]
            params = [first + (last - first) * i / 8.0 for i in range(9)]
            print(head, numbers(*[tool.point(t) for t in params]))
        else:
            print(head)


def print_box(path):
    doc = ezdxf.readfile(path)
    for name in ("EXTMIN", "EXTMAX", "LIMMIN", "LIMMAX"):
        corner = doc.header.get("$" + name)
        print("%s %.9f %.9f" % (name, corner[0], corner[1]))
    box = ezdxf.bbox.extents(doc.modelspace())
    print("BOX", numbers(box.extmin, box.extmax))


if __name__ == "__main__":
    if sys.argv[1] == "--box":
        print_box(sys.argv[2])
    else:
        main(sys.argv[1])
