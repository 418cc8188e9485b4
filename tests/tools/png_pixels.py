#!/usr/bin/python3
"""Decodes a PNG with PIL and writes its size and grey pixels: `W H` then W*H raw bytes."""
import sys

from PIL import Image

image = Image.open(sys.argv[1])
image.load()
grey = image.convert("L")
with open(sys.argv[2], "wb") as out:
    out.write(f"{grey.width} {grey.height}\n".encode())
    out.write(grey.tobytes())
