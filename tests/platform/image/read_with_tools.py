#!/usr/bin/python3
"""Reads every picture file in the folder given as the argument with Pillow, or with ImageMagick
for the formats Pillow lacks (WBMP) or reads wrongly (Sun raster: Pillow's run-length decoder
leaves out the padding at the end of each row), and writes beside each file its pixels
(name.rgba: RGBA bytes, top row first); prints one line a file: name, width, height."""
import os
import subprocess
import sys

from PIL import Image

MAGICK_ONLY = (".wbmp", ".ras")

folder = sys.argv[1]
for name in sorted(os.listdir(folder)):
    if name.endswith(".rgba"):
        continue
    path = os.path.join(folder, name)
    if name.endswith(MAGICK_ONLY):
        data = subprocess.run(["/usr/bin/convert", path + "[0]", "-depth", "8", "rgba:-"], check=True,
                              capture_output=True).stdout
        size = tuple(int(v) for v in subprocess.run(["/usr/bin/identify", "-format", "%w %h", path + "[0]"],
                                                     check=True, capture_output=True, text=True).stdout.split())
    else:
        im = Image.open(path)
        im.seek(0)
        data, size = im.convert("RGBA").tobytes(), im.size
    with open(path + ".rgba", "wb") as f:
        f.write(data)
    print(name, size[0], size[1])
