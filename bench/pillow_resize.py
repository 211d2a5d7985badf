#!/usr/bin/python3
"""Reference timings: Pillow's Image.resize on the same sizes as bench_resample.

Run with Debian's interpreter (python3-pil): /usr/bin/python3 bench/pillow_resize.py
Prints one line per case: name, best and median milliseconds over the repetitions.
"""
import random
import statistics
import sys
import time

from PIL import Image

CASES = [
    ("reduce 6000x4000->1500x1000", (6000, 4000), (1500, 1000)),
    ("enlarge 1500x1000->6000x4000", (1500, 1000), (6000, 4000)),
]
FILTERS = [("LANCZOS", Image.LANCZOS), ("BILINEAR", Image.BILINEAR)]


def make_image(size):
    # Random bytes: the same kind of content the C++ benchmark resizes.
    rnd = random.Random(1)
    return Image.frombytes("RGB", size, rnd.randbytes(size[0] * size[1] * 3))


def main():
    reps = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    for name, src, dst in CASES:
        img = make_image(src)
        for fname, f in FILTERS:
            img.resize(dst, f)  # warm up
            times = []
            for _ in range(reps):
                t0 = time.perf_counter()
                img.resize(dst, f)
                times.append((time.perf_counter() - t0) * 1000.0)
            print(f"pillow {fname:8s} {name}: best {min(times):8.1f} ms  median {statistics.median(times):8.1f} ms")


if __name__ == "__main__":
    main()
