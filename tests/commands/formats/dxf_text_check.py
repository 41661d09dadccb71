#!/usr/bin/python3
"""DXF text written by ezdxf, read by formats-dump as outline curves laid out by the mark text of
the object-extension library (no stand-in): TEXT in a style of the DejaVu Sans file with rotation
and obliquing, and MTEXT with paragraph breaks and an inline TrueType font. Under the command
library's rules MTEXT is reported and not imported; under the main program's rules (--program)
its rows come out each as high as the text, its line spacing apart.

usage: dxf_text_check.py <formats-dump> <folder>
"""
import math
import os
import subprocess
import sys

import ezdxf

TOL = 0.01


def write(path):
    doc = ezdxf.new("R2018")
    doc.units = ezdxf.units.MM
    doc.header["$INSUNITS"] = 4
    doc.styles.add("DJV", font="DejaVuSans.ttf")
    msp = doc.modelspace()
    msp.add_text("Hello", dxfattribs={"height": 5, "style": "DJV", "insert": (10, 10),
                                      "rotation": 30, "oblique": 15})
    msp.add_text("Row", dxfattribs={"height": 3, "style": "DJV", "insert": (0, -20)})
    msp.add_mtext("AB\\PCD{\\fDejaVu Sans|b0|i0;EF}",
                  dxfattribs={"char_height": 4, "style": "DJV", "insert": (0, 50), "attachment_point": 1,
                              "line_spacing_factor": 1})
    doc.saveas(path)


def write_missing_font(path):
    """Three texts in a style whose SHX font is not in the font folder."""
    doc = ezdxf.new("R2018")
    doc.units = ezdxf.units.MM
    doc.header["$INSUNITS"] = 4
    doc.styles.add("GONE", font="nosuch.shx")
    msp = doc.modelspace()
    for k in range(3):
        msp.add_text(f"T{k}", dxfattribs={"height": 2, "style": "GONE", "insert": (0, 5 * k)})
    doc.saveas(path)


def items(dump, path, *options):
    result = subprocess.run([dump, *options, path], capture_output=True, text=True)
    if result.returncode != 0:
        raise SystemExit(f"formats-dump {options} failed: {result.stdout}{result.stderr}")
    boxes, messages = [], []
    for line in result.stdout.splitlines():
        fields = line.split()
        if fields[0] == "item":
            xmin, xmax, ymin, ymax = map(float, fields[6:10])
            boxes.append((xmin, xmax, ymin, ymax))
        elif fields[0] in ("message:", "problem"):
            messages.append(line)
    return boxes, messages


def rows(boxes):
    spans = sorted(((b[2], b[3]) for b in boxes), key=lambda s: -s[1])
    merged = []
    for low, high in spans:
        if merged and high >= merged[-1][0]:
            merged[-1][0] = min(merged[-1][0], low)
        else:
            merged.append([low, high])
    return merged


def check(condition, what, problems):
    if not condition:
        problems.append(what)


def main():
    dump, folder = sys.argv[1], sys.argv[2]
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, "texts.dxf")
    write(path)
    problems = []

    boxes, messages = items(dump, path)
    check(any("MTEXT" in m for m in messages), f"library rules: MTEXT not reported: {messages}", problems)
    check(not any(m.startswith("problem") for m in messages), f"library rules: {messages}", problems)
    row = [b for b in boxes if b[3] < 0]
    check(row, "TEXT 'Row' drew nothing", problems)
    if row:
        low, high = min(b[2] for b in row), max(b[3] for b in row)
        check(abs(high - low - 3) < TOL, f"TEXT 'Row' is {high - low} high, not 3", problems)
        check(abs(low + 20) < TOL, f"TEXT 'Row' starts at y {low}, not -20", problems)
        check(abs(min(b[0] for b in row)) < TOL, "TEXT 'Row' does not start at x 0", problems)
    hello = [b for b in boxes if b[3] > 0]
    check(hello, "TEXT 'Hello' drew nothing", problems)
    if hello:
        # Turned 30 degrees about the bottom left corner of its ink box, which no ink reaches
        # below: the H stands on the base line and the o dips under it by a twentieth of the height.
        low = min(b[2] for b in hello)
        check(10 <= low < 10.2, f"TEXT 'Hello' lowest at {low}, not just above 10", problems)
        right = max(b[1] for b in hello)
        top = max(b[3] for b in hello)
        check(right > 10 + 15 * math.cos(math.radians(30)), f"TEXT 'Hello' too short: right {right}", problems)
        check(top > 10 + 5 * math.cos(math.radians(30)), f"TEXT 'Hello' too low: top {top}", problems)

    boxes, messages = items(dump, path, "--program")
    check(not messages, f"program rules: {messages}", problems)
    mtext = rows([b for b in boxes if b[2] > 20])
    check(len(mtext) == 3, f"MTEXT rows {mtext}", problems)
    if len(mtext) == 3:
        check(abs(mtext[0][1] - 50) < TOL, f"MTEXT top {mtext[0][1]}, not 50", problems)
        for low, high in mtext:
            check(abs(high - low - 4) < TOL, f"MTEXT row {low}..{high} is not 4 high", problems)
        for upper, lower in zip(mtext, mtext[1:]):
            check(abs(upper[0] - lower[1] - 4 * 0.667) < TOL, f"MTEXT rows {upper} {lower} not 2.668 apart",
                  problems)

    # A font the folder lacks: no message box, one line of the read's report for all three texts.
    missing = os.path.join(folder, "missing.dxf")
    write_missing_font(missing)
    boxes, messages = items(dump, missing)
    fonts = [m for m in messages if m.startswith("problem font:")]
    check(len(fonts) == 1 and "NOSUCH.SHX" in fonts[0], f"missing font report {messages}", problems)
    check(not any(m.startswith("message:") for m in messages), f"missing font showed {messages}", problems)

    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
