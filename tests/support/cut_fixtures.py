#!/usr/bin/python3
"""Expected output data files of the laser cut layer, written by the independent writer of
g00.py from the record listings of two cases worked out by hand:

  one_contour  one closed square (20,10)-(40,10)-(40,30)-(20,30), started at (20,10), blow type
               0, no delays, no move-cut, tangent approach 1, logic origin (0, 0)
  dash_line    the straight contour (20,10)-(32,10) as a dash line: dash 5, space 2, dash first

Both: layer 10, coordinate system 0, pulse lengths 1/256 mm, SpaceSpeed 300, WorkAcc2 1200,
StartSpeed 10, the layer defaults of the cut settings (powers 10/80, speed 75, frequency 25000,
corner acceleration 200).

    cut_fixtures.py fixtures DIR    writes NAME.g00 and its dump NAME.txt for every case
    cut_fixtures.py check DIR       1 unless DIR holds exactly what `fixtures` writes
    cut_fixtures.py plot G00 PNG    draws the paths of an output data file (gnuplot), to look at
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import g00  # noqa: E402

LASER = "TECHPATH_LASER"


def command(code, value, triples=()):
    return g00.record(102, g00.payload_102(code, value), triples)


def path(value, points):
    return g00.record(301, g00.payload_301(value, [(x, y, 0.0) for x, y in points]))


def travel(points):
    return path(-10000.0, points)


def configuration():
    return [
        g00.record(104, g00.payload_104(11001), [(LASER, "LASERPOWER_PWMFRQ", "25000")]),
        g00.record(104, g00.payload_104(11003), [(LASER, "BACKLASH_ONEAXIS", "0"), (LASER, "BACKLASH_TWOAXIS", "0")]),
        # 200, 300, 1200 and 10 mm(/s, /s²) at 256 pulses a millimetre.
        g00.record(104, g00.payload_104(11002), [(LASER, "CHANGSPEED_CFG_GWACC", "51200"),
                                                  (LASER, "CHANGSPEED_CFG_MAXSPACESPEED", "76800"),
                                                  (LASER, "CHANGSPEED_CFG_WORKACC", "307200"),
                                                  (LASER, "CHANGSPEED_CFG_STARTSPEED", "2560")]),
        command(1, 0, [(LASER, "LASERPOWER_CONNERPOWER", "10.000"), (LASER, "LASERPOWER_WORKPOWER", "80.000"),
                       (LASER, "LASERPOWER_CONNERPOWER2", "10.000"), (LASER, "LASERPOWER_WORKPOWER2", "80.000"),
                       (LASER, "LASERPOWER_LSTARTSPEED", "2560"), (LASER, "LASERPOWER_LWORKSPEED", "19200")]),
    ]


HEADER = [(LASER, "TECHPATH_OUTPUTMODE", "OUTPUTMODE_XYTRACK"), (LASER, "TECHPATH_LAYERCOLORKEY", "10"),
          (LASER, "TECHPATH_REF_FSPEED", "75.00")]


def one_contour():
    records = configuration() + [
        travel([(0, 0), (19, 10)]),  # to the tangent point 1 before the start
        travel([(19, 10), (20, 10)]),
        command(0, 1),
        path(75.0, [(20, 10), (40, 10), (40, 30), (20, 30), (20, 10)]),
        command(0, 0),
        command(2, 0),  # after the last contour
    ]
    return g00.output_file([g00.block(records, HEADER)])


def dash_line():
    records = configuration() + [
        travel([(0, 0), (19, 10)]),
        travel([(19, 10), (20, 10)]),
        command(0, 1), path(75.0, [(20, 10), (25, 10)]), command(0, 0),
        travel([(25, 10), (27, 10)]),
        command(0, 1), path(75.0, [(27, 10), (32, 10)]), command(0, 0),
        # The rest after the second dash is exactly one dash long: it is split off at the end,
        # leaving a space of two equal points.
        travel([(32, 10), (32, 10)]),
        command(2, 0),
    ]
    return g00.output_file([g00.block(records, HEADER)])


def fixtures():
    return [("one_contour", one_contour()), ("dash_line", dash_line())]


def plot(source, png):
    """Cut paths red, travels grey, one line per polyline record."""
    with open(source, "rb") as stream:
        content = g00.read_file(stream.read())
    cuts, travels = [], []
    for blk in content["blocks"]:
        for rec in blk["records"]:
            if rec["type"] == 301:
                fields = dict(rec["fields"])
                points = "\n".join(f"{x} {y}" for x, y, _ in fields["points"])
                (travels if fields["value"] == -10000.0 else cuts).append(points)
    data = png + ".dat"
    with open(data, "w") as out:
        out.write("\n\n\n".join(cuts or ["0 0"]) + "\n\n\n\n" + "\n\n\n".join(travels or ["0 0"]) + "\n")
    script = (f"set terminal png size 800,800; set output '{png}'; set size ratio -1; "
              f"plot '{data}' index 0:{max(len(cuts) - 1, 0)} with linespoints lc rgb 'red' title 'cut', "
              f"'' index {len(cuts)}:{len(cuts) + max(len(travels) - 1, 0)} with lines lc rgb 'grey' title 'travel'")
    subprocess.run(["gnuplot", "-e", script], check=True)


def run(argv, made, usage):
    """The commands fixtures, check and plot over the (name, bytes) pairs of made()."""
    if len(argv) == 3 and argv[1] == "fixtures":
        g00.write_fixtures(argv[2], made())
        return 0
    if len(argv) == 3 and argv[1] == "check":
        problems = g00.check_fixtures(argv[2], made())
        for problem in problems:
            print(problem)
        return 1 if problems else 0
    if len(argv) == 4 and argv[1] == "plot":
        plot(argv[2], argv[3])
        return 0
    print(usage, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(run(sys.argv, fixtures, __doc__))
