#!/usr/bin/python3
"""Reference GIFs for the interop tests, written and read by Pillow.

make DIR: writes plain, interlaced, transparent and animated GIFs and, for each frame, the
RGB bytes (.rgb) and palette indices (.idx) Pillow was given.
decode IN.gif OUT.ppm: Pillow's decoding of the first frame.
"""
import sys
from PIL import Image


def frame(w, h, colors, seed):
    im = Image.new("P", (w, h))
    pal = []
    for i in range(colors):
        pal += [(i * 37 + seed) % 256, (i * 11 + 3 * seed) % 256, (255 - i * 5) % 256]
    pal += [0] * (768 - len(pal))
    im.putpalette(pal)
    idx = bytes(((x * 7 + y * 13 + (x * y) % 5) + seed) % colors for y in range(h) for x in range(w))
    im.putdata(idx)
    return im, idx


def dump(base, im, idx):
    open(base + ".rgb", "wb").write(im.convert("RGB").tobytes())
    open(base + ".idx", "wb").write(idx)


def make(d):
    im, idx = frame(61, 47, 200, 1)
    im.save(d + "/plain.gif", interlace=False, optimize=False)
    dump(d + "/plain", im, idx)
    im.save(d + "/interlaced.gif", interlace=True, optimize=False)
    dump(d + "/interlaced", im, idx)
    im, idx = frame(33, 20, 16, 2)
    im.save(d + "/transparent.gif", transparency=5, optimize=False, interlace=True)
    dump(d + "/transparent", im, idx)
    frames = []
    for k in range(3):
        im, idx = frame(40, 30, 64, 0)
        im.putdata(bytes((v + k) % 64 for v in idx))
        frames.append(im)
        dump(d + "/anim%d" % k, im, bytes((v + k) % 64 for v in idx))
    frames[0].save(d + "/anim.gif", save_all=True, append_images=frames[1:], duration=[70, 80, 90],
                   loop=0, optimize=False, disposal=1, interlace=False)


def decode(src, dst):
    Image.open(src).convert("RGB").save(dst)


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2])
    else:
        decode(sys.argv[2], sys.argv[3])
