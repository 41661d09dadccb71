#!/usr/bin/python3
"""Writes the picture files the image kit's tests read, with Pillow and ImageMagick, into the
folder given as the only argument, together with the pixels an independent decoder reads from
each file (name.rgba: width x height RGBA bytes, top row first) and a manifest, one line a file:

    file <TAB> format code <TAB> width <TAB> height <TAB> largest channel difference <TAB> flags

The flags are a comma-separated list: "animated" (more than one picture: a file cut in half
may still hold the first), "noidentify" (ImageMagick cannot read the format), "-" for none."""
import os
import struct
import subprocess
import sys

from PIL import Image

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
CONVERT = "/usr/bin/convert"
manifest = []

BMP, GIF, JPEG, PNG, ICO, TIFF, TGA, PCX, WBMP, JP2, J2K, PGX, PNM, SUN = 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15


def pattern(width=37, height=23):
    """Gradients, a bright square and a dark stripe; odd sizes exercise row padding."""
    im = Image.new("RGB", (width, height))
    px = im.load()
    for y in range(height):
        for x in range(width):
            px[x, y] = ((x * 7) % 256, (y * 11) % 256, (x * y * 3) % 256)
    for y in range(height // 4, height // 2):
        for x in range(width // 4, width // 2):
            px[x, y] = (250, 240, 10)
    for y in range(height):
        px[width - 3, y] = (0, 0, 0)
    return im


def smooth(width=64, height=48):
    """A smooth picture for the lossy formats."""
    im = Image.new("RGB", (width, height))
    px = im.load()
    for y in range(height):
        for x in range(width):
            px[x, y] = (x * 4 % 256, y * 5 % 256, 128 + (x - y) % 64)
    return im


def with_alpha(im):
    rgba = im.convert("RGBA")
    px = rgba.load()
    for y in range(rgba.height):
        for x in range(rgba.width):
            r, g, b, _ = px[x, y]
            px[x, y] = (r, g, b, (x * 255) // max(1, rgba.width - 1))
    return rgba


def reference_from_pil(path):
    im = Image.open(path)
    im.seek(0)
    return im.convert("RGBA").tobytes(), im.size


def reference_from_magick(path):
    data = subprocess.run([CONVERT, path + "[0]", "-depth", "8", "rgba:-"], check=True,
                          capture_output=True).stdout
    size = subprocess.run(["/usr/bin/identify", "-format", "%w %h", path + "[0]"], check=True,
                          capture_output=True, text=True).stdout.split()
    return data, (int(size[0]), int(size[1]))


def add(name, code, reference, size, tolerance=0, flags="-"):
    with open(os.path.join(out, name + ".rgba"), "wb") as f:
        f.write(reference)
    manifest.append(f"{name}\t{code}\t{size[0]}\t{size[1]}\t{tolerance}\t{flags}")


def pil(name, code, im, tolerance=0, flags="-", **options):
    path = os.path.join(out, name)
    im.save(path, **options)
    add(name, code, *reference_from_pil(path), tolerance, flags)


def magick(name, code, arguments, source, tolerance=0, flags="-", reference="magick"):
    """Converts a PNG of the source with ImageMagick; output name may carry a format prefix."""
    src = os.path.join(out, "source-" + name + ".png")
    source.save(src)
    target = arguments[-1]
    subprocess.run([CONVERT, src] + arguments[:-1] + [os.path.join(out, target.split(":")[-1]) if ":" not in target
                   else target.split(":")[0] + ":" + os.path.join(out, target.split(":")[1])], check=True)
    os.remove(src)
    path = os.path.join(out, name)
    data, size = reference_from_pil(path) if reference == "pil" else reference_from_magick(path)
    add(name, code, data, size, tolerance, flags)


def own(name, code, data, source, flags="-"):
    """A file this script writes byte by byte; the source picture is the reference."""
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
    add(name, code, source.convert("RGBA").tobytes(), source.size, 0, flags)


def bmp_file(info, palette, pixels):
    offset = 14 + len(info) + len(palette)
    return b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + info + palette + pixels


def top_down_bmp(im):
    """A 24-bit bitmap with a negative height: rows stored top first."""
    w, h = im.size
    stride = (w * 3 + 3) // 4 * 4
    rows = b""
    for y in range(h):
        row = b"".join(bytes((b, g, r)) for r, g, b in (im.getpixel((x, y)) for x in range(w)))
        rows += row + b"\0" * (stride - len(row))
    info = struct.pack("<IiiHHIIiiII", 40, w, -h, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    return bmp_file(info, b"", rows)


def rle4_bmp(indices, w, h, palette):
    """A 4-bit run-length encoded bitmap: runs of equal pixel pairs, literal runs elsewhere."""
    data = b""
    for y in range(h - 1, -1, -1):
        row = indices[y * w:(y + 1) * w]
        x = 0
        while x < w:
            run = 1
            while x + run < w and run < 255 and row[x + run] == row[x]:
                run += 1
            if run >= 3 or w - x < 3:
                data += bytes((run, (row[x] << 4) | row[x]))
                x += run
                continue
            count = min(w - x, 8)
            nibbles = row[x:x + count] + [0] * (count % 2)
            packed = bytes((nibbles[i] << 4) | nibbles[i + 1] for i in range(0, len(nibbles), 2))
            data += bytes((0, count)) + packed + (b"\0" if len(packed) % 2 else b"")
            x += count
        data += b"\0\0"
    data += b"\0\1"
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 4, 2, len(data), 0, 0, 16, 0)
    pal = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    return bmp_file(info, pal, data)


def sun_bitmap(im):
    """A 1-bit Sun raster, byte-run encoded: 1 bits are black, rows padded to 16 bits."""
    w, h = im.size
    stride = (w + 15) // 16 * 2
    rows = bytearray()
    for y in range(h):
        row = bytearray(stride)
        for x in range(w):
            if im.getpixel((x, y)) == 0:
                row[x // 8] |= 0x80 >> (x % 8)
        rows += row
    encoded = bytearray()
    i = 0
    while i < len(rows):
        run = 1
        while i + run < len(rows) and run < 256 and rows[i + run] == rows[i]:
            run += 1
        if run > 2:
            encoded += bytes((0x80, run - 1, rows[i]))
        elif rows[i] == 0x80:
            encoded += bytes((0x80, 0))
            run = 1
        else:
            encoded.append(rows[i])
            run = 1
        i += run
    return struct.pack(">8I", 0x59A66A95, w, h, 1, len(encoded), 2, 0, 0) + bytes(encoded)


def pgx(im, signed_sixteen):
    grey = im.convert("L")
    w, h = grey.size
    if not signed_sixteen:
        return f"PG ML + 8 {w} {h}\n".encode() + grey.tobytes(), grey
    # 12-bit signed samples, little-endian, spread over the whole 12-bit range so that scaling
    # back to 8 bits by shifting or by rounding gives the same grey.
    data = f"PG LM -12 {w} {h}\n".encode()
    data += b"".join(struct.pack("<h", round(v * 4095 / 255) - 2048) for v in grey.tobytes())
    return data, grey


src = pattern()
soft = smooth()
grey = src.convert("L")
pal16 = src.quantize(16)
pal256 = src.quantize(200)
mono = src.convert("L").point(lambda v: 255 if v > 100 else 0).convert("1")
rgba = with_alpha(src)

# BMP
pil("bmp-1.bmp", BMP, mono)
magick("bmp-4.bmp", BMP, ["-type", "Palette", "-colors", "16", "BMP3:bmp-4.bmp"], pal16.convert("RGB"), reference="pil")
pil("bmp-8.bmp", BMP, pal256)
pil("bmp-8-grey.bmp", BMP, grey)
pil("bmp-24.bmp", BMP, src)
pil("bmp-32.bmp", BMP, rgba)
magick("bmp-rle8.bmp", BMP, ["-type", "Palette", "-colors", "200", "-compress", "RLE", "BMP3:bmp-rle8.bmp"], pal256.convert("RGB"), reference="pil")
indices16 = list(pal16.tobytes())
palette16 = [tuple(pal16.getpalette()[i * 3:i * 3 + 3]) for i in range(16)]
own("bmp-rle4.bmp", BMP, rle4_bmp(indices16, pal16.width, pal16.height, palette16), pal16.convert("RGB"))
own("bmp-top-down.bmp", BMP, top_down_bmp(src), src)
magick("bmp-core.bmp", BMP, ["BMP2:bmp-core.bmp"], src)
magick("bmp-565.bmp", BMP, ["-define", "bmp:subtype=RGB565", "bmp-565.bmp"], src, tolerance=1)
magick("bmp-v5-alpha.bmp", BMP, ["BMP:bmp-v5-alpha.bmp"], rgba)

# PNG
pil("png-rgb.png", PNG, src)
pil("png-rgba.png", PNG, rgba)
pil("png-grey.png", PNG, grey)
pil("png-grey-transparent.png", PNG, grey, transparency=0)
pal_t = pal16.copy()
pal_t.info["transparency"] = 3
pil("png-palette-transparent.png", PNG, pal_t, transparency=3)
pil("png-1.png", PNG, mono)
magick("png-grey16.png", PNG, ["-colorspace", "Gray", "-depth", "16", "png-grey16.png"], src, tolerance=1)
magick("png-interlaced.png", PNG, ["-interlace", "PNG", "png-interlaced.png"], src)
magick("png-rgb48.png", PNG, ["-depth", "16", "PNG48:png-rgb48.png"], src, tolerance=1)

# JPEG (lossy: compared with Pillow's decoding of the same file)
pil("jpeg-rgb.jpg", JPEG, soft, tolerance=2, quality=90)
pil("jpeg-grey.jpg", JPEG, soft.convert("L"), tolerance=2)
pil("jpeg-progressive.jpg", JPEG, soft, tolerance=2, progressive=True)
cmyk = Image.new("CMYK", (48, 32))
cmyk.paste((255, 0, 0, 0), (0, 0, 16, 32))
cmyk.paste((0, 255, 0, 0), (16, 0, 32, 32))
cmyk.paste((0, 0, 0, 0), (32, 0, 48, 16))
cmyk.paste((0, 0, 0, 255), (32, 16, 48, 32))
pil("jpeg-cmyk.jpg", JPEG, cmyk, tolerance=24, quality=95)

# TIFF
pil("tiff-none.tif", TIFF, src)
pil("tiff-lzw.tif", TIFF, src, compression="tiff_lzw")
pil("tiff-packbits.tif", TIFF, src, compression="packbits")
pil("tiff-deflate.tif", TIFF, src, compression="tiff_adobe_deflate")
pil("tiff-jpeg.tif", TIFF, soft, tolerance=2, compression="jpeg")
pil("tiff-g3.tif", TIFF, mono, compression="group3")
pil("tiff-g4.tif", TIFF, mono, compression="group4")
pil("tiff-palette.tif", TIFF, pal256, compression="tiff_lzw")
pil("tiff-palette4.tif", TIFF, pal16.convert("P", palette=Image.ADAPTIVE, colors=16))
pil("tiff-grey.tif", TIFF, grey, compression="tiff_lzw")
pil("tiff-rgba.tif", TIFF, rgba, compression="tiff_adobe_deflate")
magick("tiff-tiled.tif", TIFF, ["-define", "tiff:tile-geometry=16x16", "tiff-tiled.tif"], src)
magick("tiff-rgb16.tif", TIFF, ["-depth", "16", "tiff-rgb16.tif"], src, tolerance=1)
magick("tiff-miniswhite.tif", TIFF, ["-monochrome", "-define", "quantum:polarity=min-is-white", "-compress", "Fax", "tiff-miniswhite.tif"], src)

# GIF
pil("gif-interlaced.gif", GIF, pal256)
pil("gif-plain.gif", GIF, pal16, interlace=False)
pil("gif-transparent.gif", GIF, pal16, transparency=2)
frames = [pal16, pal16.transpose(Image.FLIP_LEFT_RIGHT)]
pil("gif-animated.gif", GIF, frames[0], flags="animated", save_all=True, append_images=frames[1:])

# JPEG 2000
pil("jp2-rgb.jp2", JP2, src)
pil("jp2-grey.jp2", JP2, grey)
pil("jp2-rgba.jp2", JP2, rgba)
pil("j2k-rgb.j2k", J2K, src)
pil("jp2-lossy.jp2", JP2, soft, tolerance=1, quality_mode="rates", quality_layers=[20])

# ICO
pil("ico-png.ico", ICO, rgba.resize((32, 32)), sizes=[(32, 32)])
pil("ico-bmp.ico", ICO, rgba.resize((32, 32)), sizes=[(32, 32)], bitmap_format="bmp")
magick("ico-magick.ico", ICO, ["-resize", "16x16!", "ico-magick.ico"], src)

# TGA
pil("tga-rgb.tga", TGA, src)
pil("tga-rgba.tga", TGA, rgba)
pil("tga-grey.tga", TGA, grey)
pil("tga-palette.tga", TGA, pal256)
pil("tga-rle.tga", TGA, src, compression="tga_rle")
pil("tga-top-left.tga", TGA, src, orientation=1)

# PCX
pil("pcx-1.pcx", PCX, mono)
pil("pcx-grey.pcx", PCX, grey)
pil("pcx-palette.pcx", PCX, pal256)
pil("pcx-rgb.pcx", PCX, src)

# WBMP
magick("wbmp.wbmp", WBMP, ["-monochrome", "wbmp:wbmp.wbmp"], src)

# PNM
pil("pnm-p4.pbm", PNM, mono)
pil("pnm-p5.pgm", PNM, grey)
pil("pnm-p6.ppm", PNM, src)
magick("pnm-p1.pbm", PNM, ["-monochrome", "-compress", "none", "pnm-p1.pbm"], src)
magick("pnm-p2.pgm", PNM, ["-colorspace", "Gray", "-compress", "none", "pnm-p2.pgm"], src)
magick("pnm-p3.ppm", PNM, ["-compress", "none", "pnm-p3.ppm"], src)
magick("pnm-p5-16.pgm", PNM, ["-colorspace", "Gray", "-depth", "16", "pnm-p5-16.pgm"], src, tolerance=1)

# Sun raster
magick("sun-24.ras", SUN, ["sun:sun-24.ras"], src, reference="pil")
magick("sun-8.ras", SUN, ["-type", "Palette", "-colors", "200", "sun:sun-8.ras"], pal256.convert("RGB"), reference="pil")
magick("sun-24-rgb-order.ras", SUN, ["-monochrome", "sun:sun-24-rgb-order.ras"], src, reference="pil")
own("sun-1-rle.ras", SUN, sun_bitmap(mono), mono.convert("RGB"))

# PGX: ImageMagick and Pillow read none, so the file is written here
data, reference = pgx(src, False)
own("pgx-8.pgx", PGX, data, reference, flags="noidentify")
data, reference = pgx(src, True)
own("pgx-12-signed.pgx", PGX, data, reference, flags="noidentify")

with open(os.path.join(out, "manifest.txt"), "w") as f:
    f.write("\n".join(manifest) + "\n")
