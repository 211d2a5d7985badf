#!/usr/bin/python3
"""Fixtures and reference decodes for the codec fidelity tests, from independent tools.

Usage: fidelity_reference.py make NAME OUT       writes fixture NAME to OUT
       fidelity_reference.py pillow|magick PATH   prints "W H\\n" and W*H*4 bytes R, G, B, A
                                                  as Pillow or ImageMagick decodes PATH
"""
import subprocess
import sys

from PIL import Image


def gradient(w, h, alpha=False):
    """A picture with many colours (and a varying alpha)."""
    im = Image.new("RGBA" if alpha else "RGB", (w, h))
    px = im.load()
    for y in range(h):
        for x in range(w):
            c = ((x * 255) // max(w - 1, 1), (y * 255) // max(h - 1, 1), ((x + y) * 97) % 256)
            px[x, y] = c + (((x * 37 + y * 11) % 256),) if alpha else c
    return im


def two_colours(w, h):
    im = Image.new("RGB", (w, h))
    px = im.load()
    for y in range(h):
        for x in range(w):
            px[x, y] = (200, 20, 30) if (x // 3 + y) % 2 else (10, 40, 220)
    return im


def few_colours(w, h, n):
    """n colours in blocks, with no grey among them."""
    im = Image.new("RGB", (w, h))
    px = im.load()
    for y in range(h):
        for x in range(w):
            i = (x // 2 + 3 * (y // 2)) % n
            px[x, y] = ((i * 53 + 17) % 256, (i * 29 + 90) % 256, (i * 71 + 3) % 256)
    return im


def run(args, out=None):
    if out is None:
        subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return
    with open(out, "wb") as f:
        subprocess.run(args, check=True, stdout=f, stderr=subprocess.DEVNULL)


def make(name, out):
    tmp = out + ".src"
    if name == "bmp_argb8888":  # ImageMagick: version 5 header, 32-bit bit fields with alpha
        gradient(37, 21, True).save(tmp + ".png")
        run(["convert", tmp + ".png", "BMP:" + out])
    elif name == "bmp_argb4444":
        gradient(37, 21, True).save(tmp + ".png")
        run(["convert", tmp + ".png", "-define", "bmp:subtype=ARGB4444", "BMP:" + out])
    elif name == "bmp_rgb565":
        gradient(37, 21).save(tmp + ".png")
        run(["convert", tmp + ".png", "-define", "bmp:subtype=RGB565", "BMP:" + out])
    elif name == "bmp_1bit_colours":  # netpbm: two colours make a 1-bit file with a colour table
        two_colours(19, 7).save(tmp + ".ppm")
        run(["ppmtobmp", tmp + ".ppm"], out)
    elif name == "png_1bit_palette":
        two_colours(19, 7).save(tmp + ".ppm")
        run(["pnmtopng", tmp + ".ppm"], out)
    elif name == "png_rgba16":
        gradient(37, 21, True).save(tmp + ".png")
        run(["convert", tmp + ".png", "-depth", "16", "PNG64:" + out])
    elif name == "png_rgb_opaque":
        gradient(37, 21).save(tmp + ".ppm")
        run(["pnmtopng", tmp + ".ppm"], out)
    elif name in ("ico_1bit_colours", "ico_4bit", "ico_8bit"):
        # netpbm: the depth follows the number of colours; an AND mask from a PGM (white = opaque)
        colours = {"ico_1bit_colours": 2, "ico_4bit": 12, "ico_8bit": 150}[name]
        im = two_colours(32, 32) if colours == 2 else few_colours(32, 32, colours)
        im.save(tmp + ".ppm")
        mask = Image.new("L", (32, 32), 255)
        for i in range(32):
            mask.putpixel((i, i), 0)
            mask.putpixel((31 - i, 3), 0)
        mask.save(tmp + ".pgm")
        run(["ppmtowinicon", "-andpgms", tmp + ".ppm", tmp + ".pgm"], out)
    elif name in ("tga_grey_alpha", "tga_grey_alpha_rle"):  # Pillow: 16-bit grey and alpha
        gradient(23, 9, True).convert("LA").save(out, "TGA", compression="tga_rle" if name.endswith("rle") else None)
    elif name == "tga_mapped_rle":
        few_colours(23, 9, 20).convert("P", palette=Image.ADAPTIVE).save(out, "TGA", compression="tga_rle")
    elif name == "jpeg_aspect_only":  # JFIF units 0 with densities 3:5: an aspect ratio, no resolution
        gradient(32, 16).save(out, "JPEG", quality=95)
        data = bytearray(open(out, "rb").read())
        at = data.index(b"JFIF\0") + 7
        data[at:at + 5] = bytes([0, 0, 3, 0, 5])
        open(out, "wb").write(data)
    elif name == "pnm_named_pnm":
        gradient(17, 9).save(tmp + ".ppm")
        run(["pnmtoplainpnm", tmp + ".ppm"], out)
    elif name == "png_named_jpg":
        gradient(17, 9).save(out, "PNG")
    elif name == "bmp_named_png":
        gradient(17, 9).save(out, "BMP")
    elif name in ("gif_few", "gif_256"):  # Pillow: a palette picture with colour
        n = 40 if name == "gif_few" else 256
        few_colours(32, 32, n).quantize(colors=n, method=Image.MEDIANCUT).save(out, "GIF")
    else:
        raise SystemExit("unknown fixture " + name)


def decode(tool, path):
    if tool == "magick":
        size = subprocess.run(["identify", "-format", "%w %h", path + "[0]"], check=True,
                              capture_output=True).stdout
        data = subprocess.run(["convert", path + "[0]", "-depth", "8", "RGBA:-"], check=True,
                              capture_output=True).stdout
        sys.stdout.buffer.write(size + b"\n" + data)
        return
    im = Image.open(path)
    im.load()
    rgba = im.convert("RGBA")
    sys.stdout.buffer.write(b"%d %d\n" % rgba.size + rgba.tobytes())


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2], sys.argv[3])
    else:
        decode(sys.argv[1], sys.argv[2])
