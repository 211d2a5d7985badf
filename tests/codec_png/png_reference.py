#!/usr/bin/python3
"""Decodes a PNG with independent decoders for the PNG codec tests.

Usage: png_reference.py pillow|suite FILE
Prints "W H bits\\n" and w*h bytes of 0/1 for 1-bit files (the sample bits; palette indices
for palette files), else "W H rgba\\n" and w*h*4 bytes R, G, B, A.
pillow: Pillow's RGBA conversion (8-bit files). suite: samples from netpbm's pngtopam at full
depth, cut to 8 bits (16-bit: rounded as libpng's accurate scaling does); alpha from the file's alpha channel, or its
tRNS entry compared at full depth (Pillow's palette conversion for palette files).
"""
import subprocess
import sys

from PIL import Image


def read_pam(data):
    """Answers width, height, depth, maxval and the samples of a binary PAM."""
    end = data.index(b"ENDHDR\n")
    head = dict(line.split(b" ", 1) for line in data[:end].split(b"\n")[1:] if b" " in line)
    w, h, depth, maxval = (int(head[k]) for k in (b"WIDTH", b"HEIGHT", b"DEPTH", b"MAXVAL"))
    raw = data[end + 7:]
    if maxval > 255:
        samples = [(raw[i] << 8) | raw[i + 1] for i in range(0, 2 * w * h * depth, 2)]
    else:
        samples = list(raw[:w * h * depth])
    return w, h, depth, maxval, samples


def to8(v, maxval):
    return (v * 255 + 32895) >> 16 if maxval == 65535 else v * 255 // maxval


def suite(path, colour_type):
    im = Image.open(path)
    pam = subprocess.run(["pngtopam", "-alphapam", path], capture_output=True, check=True).stdout
    w, h, depth, maxval, s = read_pam(pam)
    colours = depth - 1 if depth in (2, 4) else depth
    has_alpha = colour_type in (4, 6)
    trns = im.info.get("transparency") if colour_type in (0, 2) else None
    if colour_type == 3:
        palette_alpha = im.convert("RGBA").tobytes()[3::4]
    out = bytearray()
    for i in range(w * h):
        px = s[i * depth:(i + 1) * depth]
        c = px[:colours]
        rgb = [to8(v, maxval) for v in (c * 3 if colours == 1 else c)]
        if colour_type == 3:
            a = palette_alpha[i]
        elif has_alpha:
            a = to8(px[-1], maxval)
        elif trns is not None:
            a = 0 if tuple(c) == (trns if isinstance(trns, tuple) else (trns,)) else 255
        else:
            a = 255
        out += bytes(rgb + [a])
    return w, h, bytes(out)


def keeps_bits(path, colour_type):
    """1-bit grey files, and palettes of exactly black then white, stay bilevel."""
    if colour_type == 0:
        return True
    im = Image.open(path)
    return im.getpalette()[:6] == [0, 0, 0, 255, 255, 255] and len(im.getpalette()) <= 6 \
        and "transparency" not in im.info


def main():
    mode, path = sys.argv[1], sys.argv[2]
    with open(path, "rb") as f:
        head = f.read(26)
    depth, colour_type = head[24], head[25]
    out = sys.stdout.buffer
    if depth == 1 and keeps_bits(path, colour_type):
        im = Image.open(path)
        w, h = im.size
        out.write(b"%d %d bits\n" % (w, h) + bytes(1 if v else 0 for v in im.getdata()))
        return
    if mode == "pillow":
        im = Image.open(path).convert("RGBA")
        w, h = im.size
        out.write(b"%d %d rgba\n" % (w, h) + im.tobytes())
        return
    w, h, data = suite(path, colour_type)
    out.write(b"%d %d rgba\n" % (w, h) + data)


if __name__ == "__main__":
    main()
