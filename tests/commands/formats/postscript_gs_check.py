#!/usr/bin/python3
"""The Illustrator and EPS readers against Ghostscript's reading of the same files.

usage: postscript_gs_check.py <formats-dump> <folder>

Each fixture is run through gs with a prolog that gives the files' operators their PostScript
meaning (m, l/L, c/C, v/V, y; the colour operators K and XA only take their operands; h drops the
path; s, f, b, n and @c close it before painting; @tm/T wrap a matrix in gsave/grestore) and makes
every paint operator print the path with pathforall under the page's matrix, after 100 100 scale
for a finer grid. The printed paths, divided by 2.83464 (Illustrator) or multiplied by k (EPS),
must equal the vertices formats-dump prints within 1e-4 mm: a gs lineto stands for P, P, Q, Q
(Illustrator) or one straight vertex (EPS), and a closepath for such a lineto back to the
subpath's start unless the path already ends there.
With paint operators that fill, gs's bbox device gives the summary's bounds within 0.05 mm.

Then: what ps2ai.ps writes is refused for its want of layers, what eps2write writes as not made
by CorelDRAW (114); the bitmaps of an Illustrator document's rasters read in Pillow and netpbm's
bmptopnm with the pixels, size and depth the document gives."""
import math
import os
import subprocess
import sys

from PIL import Image

AI_DIVISOR = 2.83464
EPS_FACTOR = 0.3527784833347445
TOL = 1e-4
BOX_TOL = 0.05

PROLOG = """
/pagematrix matrix currentmatrix def
/numbers {array astore {20 string cvs print ( ) print} forall (\\n) print} def
/showpath {
  gsave pagematrix setmatrix
  {(M ) print 2 numbers}
  {(L ) print 2 numbers}
  {(C ) print 6 numbers}
  {(Z\\n) print}
  pathforall
  (P\\n) print grestore newpath
} def
/paint BOXMODE { {fill} } { {showpath} } ifelse def
/m {moveto} def /l {lineto} def /L {lineto} def
/c {curveto} def /C {curveto} def
/v {currentpoint 6 2 roll curveto} def /V {v} def
/y {2 copy curveto} def /Y {y} def
/K {pop pop pop pop} def /XA {pop pop pop} def
/h {newpath} def
/s {closepath paint} def /S {paint} def /f {closepath paint} def /F {paint} def
/b {closepath paint} def /B {paint} def /n {closepath paint} def /N {paint} def /@c {closepath paint} def
/@tm {gsave concat} def /T {grestore} def
"""

AI_HEAD = "%!PS-Adobe-3.0\n%%Creator: Adobe Illustrator(R) 7.0\n%%EndComments\n"
EPS_HEAD = "%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: CorelDRAW 9\n%%EndComments\n"

AI_FIXTURES = {
    "lines.ai": AI_HEAD + """%AI5_BeginLayer
0 0 0 1 K
72 72 m
355.5 72 l
355.5 300.25 L
72 300.25 l
f
0.2 0.4 0.6 XA
100 400 m
150 480 220 500 260 420 c
280 380 300 350 v
330 330 400 360 y
420 380 500 380 420 300 C
S
0.5 0 0 0.7 K
80 500 m
140 560 l
h
90 600 m
120.125 610.5 l
190 640 210 600 250 640 c
s
%AI5_EndLayer--
""",
}

EPS_FIXTURES = {
    "matrix.eps": EPS_HEAD + """0 0 0 1 K
72 72 m
300 72 L
300 200 l
200 250 260 300 72 200 C
@c
[0.5 0 0 0.5 72 144] @tm
10 20 m
110 20 l
160 80 200 160 110 220 c
S
T
0.2 0.4 0.6 0.1 K
400 400 m
500 410 l
520 600 460 640 410 500 C
f
""",
}


def run(args, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, **kwargs)


def gs_paths(prolog_path, fixture):
    out = run(["gs", "-q", "-dNODISPLAY", "-dNOSAFER", "-dBATCH", "-dNOPAUSE", prolog_path, fixture])
    if out.returncode != 0:
        raise SystemExit("gs failed on %s: %s" % (fixture, out.stderr))
    paths, current = [], []
    for line in out.stdout.splitlines():
        parts = line.split()
        if not parts:
            continue
        if parts[0] == "P":
            paths.append(current)
            current = []
        else:
            current.append((parts[0], [float(v) for v in parts[1:]]))
    return paths


def gs_box(prolog_path, fixture):
    out = run(["gs", "-q", "-dBATCH", "-dNOPAUSE", "-dNOSAFER", "-sDEVICE=bbox", prolog_path, fixture, "-c", "showpage"])
    for line in out.stderr.splitlines():
        if line.startswith("%%HiResBoundingBox:"):
            return [float(v) for v in line.split()[1:]]
    raise SystemExit("gs bbox gave no box for %s: %s" % (fixture, out.stderr))


def dump(formats_dump, path):
    out = run([formats_dump, "--vertices", path])
    items, summary, messages = [], None, []
    for line in out.stdout.splitlines():
        if line.startswith("item "):
            items.append([])
        elif line.startswith("  vertex "):
            x, y, kind = line.split()[1:]
            items[-1].append((float(x), float(y), int(kind)))
        elif line.startswith("summary "):
            summary = line.split()
        elif line.startswith("message: "):
            messages.append(line[len("message: "):])
    return out.returncode, items, summary, messages


def expected_vertices(path, scale, illustrator):
    vertices, current, start = [], None, None
    for op, values in path:
        points = [(values[i] * scale, values[i + 1] * scale) for i in range(0, len(values), 2)]
        if op == "Z":
            if current == start:
                continue
            op, points = "L", [start]
        if op == "M":
            vertices.append((*points[0], 0))
            start = points[0]
        elif op == "L" and illustrator:
            vertices += [(*current, 1), (*points[0], 1), (*points[0], 1)]
        elif op == "L":
            vertices.append((*points[0], 0))
        else:
            vertices += [(x, y, 1) for x, y in points]
        current = points[-1]
    return vertices


def summary_bounds(summary):
    at = summary.index("bounds")
    xmin, xmax, ymin, ymax = (float(v) for v in summary[at + 1:at + 5])
    return xmin, ymin, xmax, ymax


def check_fixture(formats_dump, folder, name, text, scale, illustrator, failures):
    fixture = os.path.join(folder, name)
    with open(fixture, "w") as f:
        f.write(text)
    prologs = {}
    for mode, scaling in (("paths", "100 100 scale\n"), ("box", "")):
        prologs[mode] = os.path.join(folder, "prolog_%s.ps" % mode)
        with open(prologs[mode], "w") as f:
            f.write(scaling + PROLOG.replace("BOXMODE", "true" if mode == "box" else "false"))
    paths = gs_paths(prologs["paths"], fixture)
    code, items, summary, messages = dump(formats_dump, fixture)
    if code != 0 or messages:
        failures.append("%s: refused (%s)" % (name, messages))
        return
    if len(paths) != len(items):
        failures.append("%s: gs painted %d paths, the reader made %d items" % (name, len(paths), len(items)))
        return
    for index, (path, item) in enumerate(zip(paths, items)):
        want = expected_vertices(path, scale, illustrator)
        if len(want) != len(item):
            failures.append("%s path %d: %d vertices, want %d" % (name, index, len(item), len(want)))
            continue
        for k, (got, ref) in enumerate(zip(item, want)):
            if got[2] != ref[2] or abs(got[0] - ref[0]) > TOL or abs(got[1] - ref[1]) > TOL:
                failures.append("%s path %d vertex %d: %s, gs %s" % (name, index, k, got, ref))
    box = [v * scale for v in gs_box(prologs["box"], fixture)]
    bounds = summary_bounds(summary)
    if any(abs(a - b) > BOX_TOL for a, b in zip(box, bounds)):
        failures.append("%s: bounds %s, gs bbox %s" % (name, bounds, box))


def check_converters(formats_dump, folder, failures):
    source = os.path.join(folder, "shapes.ps")
    with open(source, "w") as f:
        f.write("%!PS\nnewpath 72 72 moveto 144 72 lineto 144 144 lineto 72 144 lineto closepath fill\n"
                "newpath 200 200 moveto 250 300 300 100 350 200 curveto stroke\nshowpage\n")
    converted = os.path.join(folder, "shapes.ai")
    with open(converted, "w") as f:
        subprocess.run(["gs", "-q", "-dNODISPLAY", "-dNOSAFER", "ps2ai.ps", source], stdout=f, check=True)
    code, items, _, messages = dump(formats_dump, converted)
    if code == 0 or items or len(messages) != 1 or not messages[0].startswith("Can't import the Illustrator file: it has no layer"):
        failures.append("ps2ai output: exit %d, %d items, messages %s" % (code, len(items), messages))
    written = os.path.join(folder, "shapes.eps")
    subprocess.run(["gs", "-q", "-dBATCH", "-dNOPAUSE", "-sDEVICE=eps2write", "-sOutputFile=" + written, source],
                   check=True)
    code, items, _, messages = dump(formats_dump, written)
    if code == 0 or items or messages != ["Only EPS files written by CorelDRAW can be imported!"]:
        failures.append("eps2write output: exit %d, %d items, messages %s" % (code, len(items), messages))


def raster(width, height, bits, components, hex_rows):
    header = "[2.83464 0 0 2.83464 0 28.3464] 0 0 0 0 %d %d %d %d 0 0 0 XI\n" % (width, height, bits, components)
    data = "".join("%" + row + "\n" for row in hex_rows)
    return "%AI5_BeginRaster\n" + header + "%%BeginData: 100000\n" + data + "%%EndData\n%AI5_EndRaster\n"


def check_rasters(formats_dump, folder, failures):
    document = os.path.join(folder, "logo.ai")
    body = raster(3, 2, 8, 3, ["FF000000FF000000FF", "FFFFFF000000808080"]) + raster(10, 2, 1, 1, ["FFC0", "5540"])
    with open(document, "w") as f:
        f.write(AI_HEAD + "%AI5_BeginLayer\n" + body + "%AI5_EndLayer--\n")
    for stale in ("logo_10.bmp", "logo_20.bmp"):
        if os.path.exists(os.path.join(folder, stale)):
            os.remove(os.path.join(folder, stale))
    code, _, _, messages = dump(formats_dump, document)
    if code != 0 or messages:
        failures.append("rasters: exit %d, messages %s" % (code, messages))
        return
    colour = os.path.join(folder, "logo_10.bmp")
    mono = os.path.join(folder, "logo_20.bmp")
    with Image.open(colour) as image:
        pixels = [image.getpixel((x, y)) for y in range(2) for x in range(3)]
        want = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255), (0, 0, 0), (128, 128, 128)]
        if image.size != (3, 2) or pixels != want:
            failures.append("logo_10.bmp in Pillow: %s %s" % (image.size, pixels))
    with Image.open(mono) as image:
        grey = image.convert("L")
        rows = [[grey.getpixel((x, y)) for x in range(10)] for y in range(2)]
        # The first row is all set bits, the second alternates from a clear one.
        alternating = [rows[0][0] if x % 2 else 255 - rows[0][0] for x in range(10)]
        if image.size != (10, 2) or rows[0] != [rows[0][0]] * 10 or rows[1] != alternating:
            failures.append("logo_20.bmp in Pillow: %s %s" % (image.size, rows))
    with open(mono, "rb") as f:
        data = f.read()
    offset = int.from_bytes(data[10:14], "little")
    if len(data) - offset != 2 * 4:
        failures.append("logo_20.bmp: %d bytes of rows, want two rows of 4" % (len(data) - offset))
    for path, size, maxval in ((colour, "3 2", "255"), (mono, "10 2", "1")):
        out = subprocess.run(["bmptopnm", path], capture_output=True)
        fields = out.stdout.split(None, 4)
        if out.returncode != 0 or b" ".join(fields[1:3]).decode() != size or (
                maxval != "1" and fields[3].decode() != maxval):
            failures.append("bmptopnm %s: %s %s" % (os.path.basename(path), fields[:4], out.stderr[-200:]))
        if maxval == "1" and fields[0] != b"P4":
            failures.append("bmptopnm %s: not a bitmap (%s)" % (os.path.basename(path), fields[0]))


def main():
    formats_dump, folder = sys.argv[1], sys.argv[2]
    os.makedirs(folder, exist_ok=True)
    failures = []
    for name, text in AI_FIXTURES.items():
        check_fixture(formats_dump, folder, name, text, 1 / AI_DIVISOR, True, failures)
    for name, text in EPS_FIXTURES.items():
        check_fixture(formats_dump, folder, name, text, EPS_FACTOR, False, failures)
    check_converters(formats_dump, folder, failures)
    check_rasters(formats_dump, folder, failures)
    for failure in failures:
        print("FAIL", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
