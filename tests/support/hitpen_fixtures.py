#!/usr/bin/python3
"""Expected output data files of a hit-point layer and a pen layer, written by the independent
writer of g00.py from record listings worked out by hand:

  hit_square  the closed square (20,10)-(32,10)-(32,22)-(20,22) of side 12, gap 3, hit type 0,
              input order: L = 48, 16 shots 3 apart from (20,10), one on every corner, the one
              back on the start dropped; each a travel, laser on, dwell 1.5 and laser off
  pen_line    the open line (0,0)-(10,0) as the layer's first item, entry length 1, control
              mode 0: the tool stands 100 back at (-100,0), travels to (-1,0) and (0,0), goes
              down on output 8, traces the line at the pen speed 75 and comes up again

Both: layer 10, coordinate system 0, pulse lengths 1/256 mm, SpaceSpeed 300, WorkAcc2 1200,
StartSpeed 10, the settings' defaults otherwise (hit point: powers 80, the corner powers the same, frequency 25000, the
cut's corner acceleration 200; pen: corner acceleration 200, no backlash).

    hitpen_fixtures.py fixtures DIR    writes NAME.g00 and its dump NAME.txt for every case
    hitpen_fixtures.py check DIR       1 unless DIR holds exactly what `fixtures` writes
    hitpen_fixtures.py plot G00 PNG    draws the paths of an output data file (gnuplot), to look at
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cut_fixtures  # noqa: E402
import g00  # noqa: E402
from cut_fixtures import LASER, command, path, travel  # noqa: E402

# 200, 300, 1200 and 10 mm(/s, /s²) at 256 pulses a millimetre.
SPEED_SET = g00.record(104, g00.payload_104(11002), [(LASER, "CHANGSPEED_CFG_GWACC", "51200"),
                                                      (LASER, "CHANGSPEED_CFG_MAXSPACESPEED", "76800"),
                                                      (LASER, "CHANGSPEED_CFG_WORKACC", "307200"),
                                                      (LASER, "CHANGSPEED_CFG_STARTSPEED", "2560")])


def hit_square():
    shots = [(20 + 3 * i, 10) for i in range(4)] + [(32, 10 + 3 * i) for i in range(4)] + \
        [(32 - 3 * i, 22) for i in range(4)] + [(20, 22 - 3 * i) for i in range(4)]
    records = [
        SPEED_SET,
        g00.record(104, g00.payload_104(11001), [(LASER, "LASERPOWER_PWMFRQ", "25000")]),
        # The corner powers are the work powers: a shot stands still for its whole dwell.
        command(1, 80, [(LASER, "LASERPOWER_CONNERPOWER", "80.000"), (LASER, "LASERPOWER_WORKPOWER", "80.000"),
                        (LASER, "LASERPOWER_CONNERPOWER2", "80.000"), (LASER, "LASERPOWER_WORKPOWER2", "80.000")]),
    ]
    for shot in shots:
        records += [travel([shot]), command(0, 1), g00.record(101, g00.payload_101(1.5)), command(0, 0)]
    header = [(LASER, "TECHPATH_OUTPUTMODE", "OUTPUTMODE_XYTRACK"),
              (LASER, "TECHPATH_OUTPUTMODE_EX", "OUTPUTMODE_XYTRACKPOINT"),
              (LASER, "TECHPATH_LAYERCOLORKEY", "10"), (LASER, "TECHPATH_REF_FSPEED", "300.00")]
    return g00.output_file([g00.block(records, header)])


def pen_line():
    records = [
        g00.record(104, g00.payload_104(11003), [(LASER, "BACKLASH_ONEAXIS", "0"), (LASER, "BACKLASH_TWOAXIS", "0")]),
        SPEED_SET,
        command(1, 0, [(LASER, "LASERPOWER_LSTARTSPEED", "2560"), (LASER, "LASERPOWER_LWORKSPEED", "19200")]),
        travel([(-1, 0)]),
        travel([(0, 0)]),
        command(8, 1),
        path(75.0, [(0, 0), (10, 0)]),
        command(8, 0),
    ]
    header = [(LASER, "TECHPATH_OUTPUTMODE", "OUTPUTMODE_XYTRACK"), (LASER, "TECHPATH_LAYERCOLORKEY", "10"),
              (LASER, "TECHPATH_PENOFFSETX", "0.00"), (LASER, "TECHPATH_PENOFFSETY", "0.00"),
              (LASER, "TECHPATH_REF_FSPEED", "75.00")]
    return g00.output_file([g00.block(records, header)])


def fixtures():
    return [("hit_square", hit_square()), ("pen_line", pen_line())]


if __name__ == "__main__":
    sys.exit(cut_fixtures.run(sys.argv, fixtures, __doc__))
