#!/usr/bin/env python3
"""Writes the controller system file that the default parameters give, worked out from the
setting table on its own: products truncated toward zero with int(), reals with "%.7f".

    syset_golden.py OUT
"""
import sys

P = dict(PowerMode=0, PWMFreq=20000, XAxisRange=150.0, YAxisRange=100.0, ZAxisRange=50.0, LevelIn=0,
         PowOnSave=0, PowerDownSave=0, Savetime=100, PulseLogic=0, PulseMode=0, XYOrgFlag=0, XOrgDir=1,
         YOrgDir=1, ZOrgDir=1, XBackLash=0.0, YBackLash=0.0, XPulsePmm=166.67, YPulsePmm=166.67,
         ZPulsePmm=300.0, PWM2Freq=1000, PWM2Pow=0.5, LaserOutPos=0, PowerCompensate=0.0, XyStartSpd=5.0,
         XyOrgSpd=30.0, XyHspL=30.0, XyHspF=100.0, XyAcc=700.0, XyJAcc=15000.0, XyMoveSpd=150.0,
         ZStartSpd=5.0, ZOrgSpd=20.0, ZHspL=20.0, ZHspF=50.0, ZAcc=500.0, ZJAcc=10000.0, YEncodeRate=10000.0,
         YSpdIncrease=300.0, XEncodeRate=10000.0, XSpdIncrease=300.0, XDiffCtrl=0.002875, XIntegralCtrl=0.0115,
         XIntegralUpLev=100.0, XScaleCtrl=5.0, XScaleCtrlii=5.0, XZero=0.0, YDiffCtrl=0.002875,
         YIntegralCtrl=0.0115, YIntegralUpLev=100.0, YScaleCtrl=5.0, YScaleCtrlii=5.0, YZero=0.0, DaLimY=1.0,
         DaLimX=1.0)


def t(v):
    return int(v)


def line(tag, *fields):
    return ",".join([tag] + [f if isinstance(f, str) else "%d" % f for f in fields])


def real(v):
    return "%.7f" % v


def main(out):
    p = P
    px, py, pz = p["XPulsePmm"], p["YPulsePmm"], p["ZPulsePmm"]
    z = t(p["ZAxisRange"] * pz)
    h = abs(z) // 2 * (1 if z >= 0 else -1)
    corner = {0: (1, 1), 1: (0, 1), 2: (0, 0), 3: (1, 0)}[p["LaserOutPos"]]
    S, O, A, J, M = (t(p[k] * px) for k in ("XyStartSpd", "XyOrgSpd", "XyAcc", "XyJAcc", "XyMoveSpd"))
    ZS, ZO, ZA, ZJ = (t(p[k] * pz) for k in ("ZStartSpd", "ZOrgSpd", "ZAcc", "ZJAcc"))
    OX = 0 if p["XOrgDir"] == 0 else t(p["XAxisRange"] * px)
    OY = 0 if p["YOrgDir"] == 0 else t(p["YAxisRange"] * py)
    lines = ["", "VER,1,0,0,0", "FNM,Test.ext", "FLG,0,0,0", "TYP,2", "", "SYS001",
             line("SET001", {0: 3, 1: 0, 2: 4}[p["PowerMode"]]), line("SET002", p["PWMFreq"]),
             "SET003,4", "SET004,3", "SET005,2", "SET006,0",
             line("SET007", t(p["XAxisRange"] * px)), line("SET008", t(p["YAxisRange"] * py)), "SET009,0",
             line("SET010", h), line("SET011", -h), line("SET012", p["LevelIn"]), line("SET013", p["XYOrgFlag"]),
             line("SET014", 1, t(p["XBackLash"] * px), 2, t(p["YBackLash"] * py)),
             line("SET015", 1, real(px), 2, real(py), 3, real(pz)), line("SET016", p["PWM2Freq"]),
             line("SET017", t(p["PWM2Pow"] * 100)), "SET018,0",
             line("SET019", corner[0], corner[1], t(p["PowerCompensate"] * 100)),
             line("SET020", t(p["YEncodeRate"]), real(p["YSpdIncrease"]), t(p["XEncodeRate"]), real(p["XSpdIncrease"])),
             line("SET021", *(real(p[k]) for k in ("YScaleCtrl", "YIntegralCtrl", "YDiffCtrl", "XScaleCtrl",
                                                   "XIntegralCtrl", "XDiffCtrl"))),
             line("SET022", t(p["YIntegralUpLev"]), t(p["XIntegralUpLev"])), line("SET023", t(p["YZero"]), t(p["XZero"])),
             line("SET024", real(p["YScaleCtrlii"]), real(p["XScaleCtrlii"])),
             line("SET025", t(p["DaLimY"] * 3276.7), t(p["DaLimX"] * 3276.7)), line("SET026", p["PowOnSave"]),
             line("SET027", p["PulseMode"], p["PulseLogic"]), line("SET028", p["PowerDownSave"], p["Savetime"]), ""]
    for axis, scale, back in ((1, px, t(5 * px)), (2, px, t(5 * py))):
        lines.append(line("SUB601", axis, *(t(p[k] * scale) for k in ("XyStartSpd", "XyHspF", "XyHspL", "XyAcc", "XyJAcc")), back))
    lines.append(line("SUB601", 3, *(t(p[k] * pz) for k in ("ZStartSpd", "ZHspF", "ZHspL", "ZAcc", "ZJAcc")), t(3 * pz)))
    lines.append(line("SUB602", S, O, A, J, S, O, A, J, p["XOrgDir"], p["YOrgDir"], S, M, A, J, t(5 * px), t(5 * py), OX, OY))
    lines.append(line("SUB611", ZS, ZO, ZA, ZJ, p["ZOrgDir"], ZS, t(p["ZHspF"] * pz), ZA, ZJ, t(2 * pz), 0))
    lines.append("SYS001")
    with open(out, "wb") as f:
        f.write("\r\n".join(lines).encode("ascii"))


if __name__ == "__main__":
    main(sys.argv[1])
