#!/usr/bin/python3
"""Pictures for the halftone tests, made with Pillow.

    halftone_pictures.py inputs FOLDER   a small gradient in every format the library reads, in
                                         small and capital extensions, and in formats it refuses
    halftone_pictures.py bits FILE       prints the rows of a 1-bit bitmap as 0 (white) and 1
                                         (black), first written row first (the file turned over)
"""
import sys

from PIL import Image


def gradient():
    picture = Image.new("RGB", (6, 4))
    for y in range(4):
        for x in range(6):
            picture.putpixel((x, y), (x * 40, y * 60, 255 - x * 40))
    return picture


def inputs(folder):
    picture = gradient()
    for name, form in [("in.bmp", "BMP"), ("IN2.BMP", "BMP"), ("in.jpg", "JPEG"), ("in.JPEG", "JPEG"),
                       ("in.gif", "GIF"), ("in.Gif", "GIF"), ("in.tga", "TGA"), ("in.TGA", "TGA"),
                       ("in.png", "PNG"), ("in.tif", "TIFF"), ("png-inside.bmp", "PNG"),
                       ("gif-inside.jpg", "GIF")]:
        picture.save(f"{folder}/{name}", form)


def bits(path):
    picture = Image.open(path)
    if picture.mode != "1" and picture.mode != "P":
        raise SystemExit(f"not a 1-bit picture: {picture.mode}")
    palette = picture.getpalette()[:6] if picture.mode == "P" else None
    picture = picture.transpose(Image.Transpose.FLIP_TOP_BOTTOM)
    width, height = picture.size
    pixels = picture.load()
    for y in range(height):
        row = []
        for x in range(width):
            value = pixels[x, y]
            if palette is not None:
                value = palette[value * 3]  # entry 0 is white, entry 1 black
            row.append("0" if value else "1")
        print("".join(row))


if __name__ == "__main__":
    {"inputs": inputs, "bits": bits}[sys.argv[1]](sys.argv[2])
