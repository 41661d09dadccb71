"""Bitmap fixtures for the scan-line tests, and an independent run-finder over them.

make FOLDER: writes seeded 1-bit, 8-bit (grey and palette) and 24-bit .bmp files with Pillow (plus
a 1-bit file whose palette puts white first, written by hand, which Pillow reads back).
lines FILE XMIN XMAX YMIN YMAX STEP DIRECTION GREY: the expected scan lines of the image placed
on that rectangle, one per line: "y x value x value ...", from the pixels as Pillow decodes them.
"""
import math
import random
import struct
import sys

from PIL import Image

FIXTURES = {
    "mono97x31.bmp": (97, 31, "1"),
    "rgb97x31.bmp": (97, 31, "RGB"),
    "rgb45x17.bmp": (45, 17, "RGB"),
    "grey97x31.bmp": (97, 31, "L"),
    "palette45x17.bmp": (45, 17, "P"),
}


def seeded_image(width, height, mode, seed):
    rng = random.Random(seed)
    image = Image.new("RGB", (width, height), (255, 255, 255))
    for shape in range(12):
        x0, y0 = rng.randrange(width), rng.randrange(height)
        x1, y1 = min(width, x0 + rng.randrange(1, 60)), min(height, y0 + rng.randrange(1, 8))
        blue = rng.choice([0, 60, 125, 126, 200, 255])
        flat = (rng.randrange(256), rng.randrange(256), blue)  # odd shapes: one colour throughout
        for y in range(y0, y1):
            for x in range(x0, x1):
                noisy = (rng.randrange(256), rng.randrange(256), blue)
                image.putpixel((x, y), flat if shape % 2 else noisy)
    image.putpixel((width - 1, 0), (0, 0, 0))  # a run that reaches the right edge
    if mode == "1":
        return image.convert("1", dither=Image.Dither.NONE)
    if mode == "P":
        return image.quantize(colors=40)
    return image.convert(mode)


def write_white_first(path, image):
    """A 1-bit file whose palette entry 0 is white, so that bit 1 marks the black pixels."""
    width, height = image.size
    stride = (width + 31) // 32 * 4
    rows = b""
    for y in range(height - 1, -1, -1):
        row = bytearray(stride)
        for x in range(width):
            if image.getpixel((x, y)) == 0:
                row[x // 8] |= 0x80 >> (x % 8)
        rows += bytes(row)
    offset = 14 + 40 + 8
    header = struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 1, 0, len(rows), 2835, 2835, 2, 0)
    palette = bytes([255, 255, 255, 0, 0, 0, 0, 0])
    with open(path, "wb") as f:
        f.write(header + info + palette + rows)


def make(folder):
    for seed, (name, (width, height, mode)) in enumerate(FIXTURES.items()):
        image = seeded_image(width, height, mode, seed + 1)
        image.save(f"{folder}/{name}")
        if mode == "1":
            write_white_first(f"{folder}/white_first97x31.bmp", image)


def round_to_int(value):
    whole = math.trunc(value)
    rest = value - whole
    return whole + (1 if rest > 0.5 else -1 if rest < -0.5 else 0)


def level(pixel, grey):
    blue = pixel if isinstance(pixel, int) else pixel[2]
    if isinstance(pixel, int):  # 1-bit: black is engraved
        return 0 if pixel < 128 else 255
    return blue if grey else (0 if blue <= 125 else 255)


def row_crossings(image, r, xmin, xmax, grey, carry):
    width, height = image.size
    r = min(max(r, 0), height - 1)
    w = (xmax - xmin) / width
    out, previous = [], -1
    for c in range(width):
        g = level(image.getpixel((c, height - 1 - r)), grey)
        if g != previous and not (previous < 0 and g == 255):
            out.append((xmin + c * w, 255.0 - previous if carry and previous >= 0 else 0.0))
        previous = g
    if previous >= 0 and previous != 255:
        out.append((xmax, 255.0 - previous if carry else 0.0))
    return out


def lines(path, xmin, xmax, ymin, ymax, step, direction, grey):
    with open(path, "rb") as f:
        bits = struct.unpack_from("<H", f.read(30), 28)[0]
    # 1-bit pixels engrave where black; every other depth by its colour's blue byte, a palette
    # entry standing for its colour.
    image = Image.open(path)
    image = image.convert("L") if bits == 1 else image.convert("RGB")
    height = image.size[1]
    h = (ymax - ymin) / height
    text, n = [], 0
    while True:
        y = ymin + n * step if direction == 0 else ymax - n * step
        if (direction == 0 and y > ymax) or (direction != 0 and y < ymin):
            break
        if direction == 0:
            r = round_to_int((y - ymin) / h)
        else:
            r = height - round_to_int((ymax - y) / h) - 1
        crossings = row_crossings(image, r, xmin, xmax, grey, bits != 1)
        if len(crossings) > 1:
            text.append(f"{y:.17g} " + " ".join(f"{x:.17g} {v:.17g}" for x, v in crossings))
        n += 1
    print("\n".join(text))


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2])
    else:
        a = sys.argv[2:]
        lines(a[0], float(a[1]), float(a[2]), float(a[3]), float(a[4]), float(a[5]), int(a[6]), int(a[7]))
