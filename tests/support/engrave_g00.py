#!/usr/bin/python3
"""The output data that the engrave process type must make of two scan lines, written with the
independent writer of g00.py from the record rules alone.

    engrave_g00.py fixtures DIR    writes NAME.g00 and its dump NAME.txt for every fixture

two_directions: a layer (10) engraved in both directions at speed 300 and power 80 on coordinate
system 1, with the settings' defaults (frequency 2500, no speed band: buffer 30, start speed 10,
acceleration 6000, Y speed 30, Y acceleration 1000) and blow type 1; its lines lie at y = 0 and
0.1 from x = 10 to 20. Line 0 runs from -20 to 50, line 1 back from the shared turnaround at 50
to -20; the first block carries the three settings records, gas goes on before the first line and
off after the last, and a final empty stroke closes the layer.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import g00  # noqa: E402

LASER = "TECHPATH_LASER"
HEADER = [(LASER, "TECHPATH_OUTPUTMODE", "OUTPUTMODE_XYSCAN"), (LASER, "TECHPATH_LAYERCOLORKEY", "10")]


def two_directions():
    settings = [
        g00.record(104, g00.payload_104(11001), [(LASER, "LASERPOWER_PWMFRQ", "2500")]),
        g00.record(104, g00.payload_104(12001), [
            (LASER, "ENGRAVE_CFG_SCANSPEED", "300.00000"),
            (LASER, "ENGRAVE_CFG_SCANACC", "6000.00000"),
            (LASER, "ENGRAVE_CFG_SCANSTARTSPEED", "10.00000"),
            (LASER, "ENGRAVE_CFG_SCANMAXLENGTH", "10.00000"),
            (LASER, "ENGRAVE_CFG_SCANBUFFERLEN", "30.00000"),  # parameter names are stored upper-cased
            (LASER, "ENGRAVE_CFG_YSPEED", "30.00"),
        ]),
        g00.record(102, g00.payload_102(1, 80), [(LASER, "LASERPOWER_WORKPOWER", "80.000"),
                                                  (LASER, "LASERPOWER_WORKPOWER2", "80.000")]),
    ]
    first = g00.block(settings + [
        g00.record(301, g00.payload_301(-10000.0, [(-20.0, 0.0, 0.0)])),
        g00.record(102, g00.payload_102(2, 1)),
        g00.record(501, g00.payload_501(300.0, 0.0, -20.0, 50.0, [(10.0, 0.0), (20.0, 80.0)])),
    ], HEADER, coord_system=1)
    second = g00.block([
        g00.record(301, g00.payload_301(30.0, [(50.0, 0.1, 0.0)]),
                   [(LASER, "TECHPATH_ENGRAVE", "SCANY"), (LASER, "TECHPATH_ENGRAVE_YACC", "1000.00")]),
        g00.record(501, g00.payload_501(300.0, 0.1, 50.0, -20.0, [(20.0, 0.0), (10.0, 80.0)])),
        g00.record(102, g00.payload_102(2, 0)),
        g00.record(501, g00.payload_501(300.0, 0.1, 50.0, -20.0, [])),
    ], HEADER, coord_system=1)
    return g00.output_file([first, second])


FIXTURES = [("two_directions", two_directions)]


def main(argv):
    if len(argv) != 3 or argv[1] != "fixtures":
        print(__doc__, file=sys.stderr)
        return 2
    os.makedirs(argv[2], exist_ok=True)
    for name, build in FIXTURES:
        data = build()
        with open(os.path.join(argv[2], name + ".g00"), "wb") as out:
            out.write(data)
        with open(os.path.join(argv[2], name + ".txt"), "w", encoding="ascii", newline="\n") as out:
            out.write(g00.dump(g00.read_file(data)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
