#!/usr/bin/env python3
"""An independent reader of a raster ".tap" file, for the raster utility's tests.

    tap_reader.py TAP DITHERED_BMP DIRECTION LASER ZMAX ZMIN FEED

Checks the header and the closing lines, that every pixel is a G0/G1/G0 triple at one X/Y with
ZMAX/ZMIN/ZMAX, redraws the engraved pixels from their X and Y and compares them with the black
pixels of the dithered picture (read with Pillow), and checks that they come in the serpentine
order: scan lines by rows ("X") or columns ("Y"), the first and every odd-numbered line from index
0 up, the other even-numbered ones down. Prints "ok" and exits 0, or prints the first fault and
exits 1.
"""
import re
import sys

from PIL import Image

LINE = re.compile(r"^(G0|G1) X(-?[0-9]+(?:\.[0-9]+)?) Y(-?[0-9]+(?:\.[0-9]+)?) Z(\S+)$")


def fail(message):
    print(message)
    sys.exit(1)


def read_lines(path):
    data = open(path, "rb").read()
    if not data.endswith(b"\r\n"):
        fail("the file does not end with CR LF")
    lines = data[:-2].split(b"\r\n")
    for line in lines:
        if b"\n" in line or b"\r" in line:
            fail("a line break that is not CR LF: %r" % line)
    return [line.decode("ascii") for line in lines]


def pixel_of(x, y, laser):
    i, j = round(float(x) / laser), round(float(y) / laser)
    if abs(i * laser - float(x)) > 1e-9 or abs(j * laser - float(y)) > 1e-9:
        fail("X%s Y%s is not on the pixel grid" % (x, y))
    return i, j


def body_pixels(body, laser, zmax, zmin):
    if len(body) % 3:
        fail("the body has %d lines, not a multiple of three" % len(body))
    pixels = []
    for at in range(0, len(body), 3):
        words = [LINE.match(line) for line in body[at:at + 3]]
        if not all(words):
            fail("not a plunge: %r" % body[at:at + 3])
        codes = [w.group(1) for w in words]
        heights = [w.group(4) for w in words]
        places = {(w.group(2), w.group(3)) for w in words}
        if codes != ["G0", "G1", "G0"] or heights != [zmax, zmin, zmax] or len(places) != 1:
            fail("not a plunge at one place: %r" % body[at:at + 3])
        pixels.append(pixel_of(*places.pop(), laser))
    return pixels


def serpentine(black, width, height, direction):
    lines, length = (height, width) if direction == "X" else (width, height)
    order = []
    for line in range(lines):
        steps = range(length) if line == 0 or line % 2 == 1 else range(length - 1, -1, -1)
        for step in steps:
            pixel = (step, line) if direction == "X" else (line, step)
            if pixel in black:
                order.append(pixel)
    return order


def main(argv):
    tap, bmp, direction, laser, zmax, zmin, feed = argv[1:8]
    laser = float(laser)
    lines = read_lines(tap)
    if lines[:4] != ["G0 Z0", "X0 Y0", "M3", "F" + feed]:
        fail("header %r" % lines[:4])
    if lines[-3:] != ["G0 Z0", "X0 Y0", "M30"]:
        fail("closing lines %r" % lines[-3:])
    pixels = body_pixels(lines[4:-3], laser, zmax, zmin)
    picture = Image.open(bmp).convert("RGB")
    width, height = picture.size
    values = picture.load()
    black = {(x, y) for y in range(height) for x in range(width) if values[x, y][0] == 0}
    drawn = set(pixels)
    if len(drawn) != len(pixels):
        fail("a pixel is engraved twice")
    if drawn != black:
        fail("%d pixels drawn, %d black, %d differ" % (len(drawn), len(black), len(drawn ^ black)))
    if pixels != serpentine(black, width, height, direction):
        fail("the pixels are not in serpentine order")
    print("ok")


if __name__ == "__main__":
    main(sys.argv)
