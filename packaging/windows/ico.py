#!/usr/bin/python3
"""ico.py OUT.ico IN.png... — one Windows icon file of the program's drawn icons (IconGen's
8-bit grey PNG files, with alpha or without), smallest first, each size as an uncompressed 32-bit bitmap, which
every version of Windows and every reader of icons takes. Standard library only."""
import struct
import sys
import zlib


def grey_pixels(path):
    """The rows of an 8-bit grey non-interlaced PNG file, with alpha (what IconGen writes)
    or without, as (grey, alpha) pairs."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit(f"ico.py: {path}: not a PNG file")
    at, header, compressed = 8, None, b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            compressed += body
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if (depth, interlace) != (8, 0) or colour not in (0, 4) or width != height or not 1 <= width <= 256:
        raise SystemExit(f"ico.py: {path}: not a square 8-bit grey picture of at most 256 pixels")
    channels = 2 if colour == 4 else 1
    stride = width * channels
    raw, rows, previous = zlib.decompress(compressed), [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - channels] if x >= channels else 0
            up, corner = previous[x], previous[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + left) & 255
            elif kind == 2:
                line[x] = (line[x] + up) & 255
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                near = min((abs(p - left), 0, left), (abs(p - up), 1, up), (abs(p - corner), 2, corner))
                line[x] = (line[x] + near[2]) & 255
        rows.append([(line[x], line[x + 1] if channels == 2 else 255) for x in range(0, stride, channels)])
        previous = line
    return width, rows


def bitmap(side, rows):
    """A bitmap entry: its header (the height counts the mask too), the pixels bottom row
    first as blue, green, red, alpha, then the mask, all clear (the alpha decides)."""
    header = struct.pack("<IiiHHIIiiII", 40, side, 2 * side, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(bytes(b for v, a in row for b in (v, v, v, a)) for row in reversed(rows))
    mask = bytes(((side + 31) // 32) * 4 * side)
    return header + pixels + mask


def main():
    out, sources = sys.argv[1], sys.argv[2:]
    images = sorted((grey_pixels(s) for s in sources), key=lambda image: image[0])
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    directory, bodies = b"", b""
    for side, rows in images:
        body = bitmap(side, rows)
        directory += struct.pack("<BBBBHHII", side % 256, side % 256, 0, 0, 1, 32, len(body), offset)
        bodies += body
        offset += len(body)
    with open(out, "wb") as f:
        f.write(header + directory + bodies)


main()
