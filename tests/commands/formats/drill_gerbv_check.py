#!/usr/bin/python3
"""The drill reader against gerbv: each fixture (metric with decimal points, metric 3.3 with
leading zeros kept (LZ) and with trailing zeros kept (TZ), read with the matching settings, and a
generated file of 2,000 holes) is exported by `gerbv -x drill`, which writes Excellon in INCH,TZ
with 2.4 digits; converted to millimetres, its holes must equal the reader's one-point items as a
multiset within 0.003 mm. gerbv must be installed: without it the check fails.

usage: drill_gerbv_check.py <formats-dump> <folder>"""
import os
import shutil
import subprocess
import sys

TOL = 0.003


def settings(folder, coordinate_format, integers, decimals):
    with open(os.path.join(folder, "syscfg.INI"), "w") as f:
        f.write("[FileFormatCfg_PCB]\nMaxCurveNumber=1500\nnCoordinateFormat=%d\nnIntegerNum=%d\nnDecimalNum=%d\n"
                "nUnitType=0\nnCoordType=90\nPointSpace=3.0\n" % (coordinate_format, integers, decimals))


def generated():
    lines = ["M48", "METRIC", "T1C0.8", "T2C1.2", "%", "T1"]
    for n in range(2000):
        if n == 1000:
            lines.append("T2")
        lines.append("X%.3fY%.3f" % ((n * 37) % 997 * 0.25 + 0.125, (n * 101) % 991 * 0.2))
    return "\n".join(lines + ["M30"]) + "\n"


FIXTURES = [
    ("decimal.drl", (0, 3, 4), "M48\nMETRIC\nT1C0.8\nT2C1.0\n%\nT1\nX10.5Y2.25\nX-3.125Y40.0\nT2\nX0.0Y0.0\nX99.875Y-7.5\nM30\n"),
    ("tz.drl", (0, 3, 3), "M48\nMETRIC,TZ\nT1C0.8\n%\nT1\nX10500Y2500\nX1000Y120500\nX-2250Y5\nM30\n"),
    ("lz.drl", (1, 3, 3), "M48\nMETRIC,LZ\nT1C0.8\n%\nT1\nX0105Y0025\nX001Y1205\nX-00225Y000005\nM30\n"),
    ("holes.drl", (0, 3, 4), generated()),
]


def reader_holes(formats_dump, folder, path):
    out = subprocess.run([formats_dump, path], capture_output=True, text=True,
                         env=dict(os.environ, ORVANE_DATA_DIR=folder))
    holes = []
    for line in out.stdout.splitlines():
        if line.startswith("item ") and " vertices " in line:
            points = line.split(" vertices ")[1].split()
            if len(points) == 1:
                holes.append(tuple(float(v) for v in points[0].split(",")))
    return out.returncode, holes


def gerbv_holes(source, exported):
    out = subprocess.run(["gerbv", "-x", "drill", "-o", exported, source], capture_output=True, text=True)
    if out.returncode != 0:
        raise SystemExit("gerbv failed on %s: %s" % (source, out.stderr))
    holes = []
    with open(exported) as f:
        for line in f:
            line = line.strip()
            if not line.startswith("X") or "Y" not in line:
                continue
            x, y = line[1:].split("Y")
            holes.append(tuple(inches(v) * 25.4 for v in (x, y)))
    return holes


def inches(text):
    # INCH,TZ with 2.4 digits: leading zeros may be left out, so the last four digits are decimals.
    sign = -1.0 if text.startswith("-") else 1.0
    return sign * int(text.lstrip("+-")) / 10000.0


def same_multiset(ours, theirs):
    left = sorted(ours)
    right = sorted(theirs)
    if len(left) != len(right):
        return False
    unmatched = list(right)
    for hole in left:
        match = next((k for k, other in enumerate(unmatched)
                      if abs(other[0] - hole[0]) <= TOL and abs(other[1] - hole[1]) <= TOL), None)
        if match is None:
            return False
        unmatched.pop(match)
    return True


def main():
    formats_dump, folder = sys.argv[1], sys.argv[2]
    if shutil.which("gerbv") is None:
        print("FAIL gerbv is not installed")
        return 1
    os.makedirs(folder, exist_ok=True)
    failures = []
    for name, (coordinate_format, integers, decimals), text in FIXTURES:
        path = os.path.join(folder, name)
        with open(path, "w") as f:
            f.write(text)
        settings(folder, coordinate_format, integers, decimals)
        code, ours = reader_holes(formats_dump, folder, path)
        theirs = gerbv_holes(path, os.path.join(folder, "gerbv-" + name))
        if code != 0 or not ours:
            failures.append("%s: the reader answered %d with %d holes" % (name, code, len(ours)))
        elif not same_multiset(ours, theirs):
            failures.append("%s: %d holes %s, gerbv %d %s" % (name, len(ours), sorted(ours)[:4], len(theirs),
                                                             sorted(theirs)[:4]))
    for failure in failures:
        print("FAIL", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
