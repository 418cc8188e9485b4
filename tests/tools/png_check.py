#!/usr/bin/python3
"""png_check.py SIZE FILE... — each FILE is a greyscale PNG of SIZE (WxH) with only black and white."""
import sys

from PIL import Image

want = tuple(int(n) for n in sys.argv[1].split("x"))
bad = 0
for path in sys.argv[2:]:
    image = Image.open(path)
    image.load()
    colours = set(image.getdata())
    if image.mode != "L" or image.size != want or not colours <= {0, 255}:
        print(f"{path}: mode {image.mode} size {image.size} values {sorted(colours)[:5]}")
        bad += 1
sys.exit(1 if bad else 0)
