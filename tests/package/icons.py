#!/usr/bin/python3
"""icons.py HICOLOR ID [SHEET SHOWN] — the installed icons, the program's and its
recordings' (application-x-kiv-tesmarok-replay), in the game's one-bit style: every PNG
(16 to 512 pixels) is grey with alpha holding only clear, black and white, made of whole
blocks of the grid it is drawn on (the largest of 16, 32, 48, 64 and 128 that divides it),
with a transparent background and no white pixel touching it (the shapes' own outline);
the program's icon leaves the same margin, a sixteenth of the side, on every side at
every size, and each grid from 32 up is a drawing of its own, not a smaller one enlarged;
each scalable SVG is its 128-pixel icon pixel for pixel. With SHEET and SHOWN: the
build's picture of all sizes (IconGen's sizes.png) is the one the README shows."""
import re
import sys
import xml.etree.ElementTree as ElementTree

from PIL import Image

hicolor, app_id = sys.argv[1], sys.argv[2]
faults = []
SIZES = [16, 32, 48, 64, 96, 128, 256, 512]
GRIDS = [128, 64, 48, 32, 16]
INKS = {(0, 0): ".", (0, 255): "#", (255, 255): "o"}


def grid_of(size):
    return next(g for g in GRIDS if size % g == 0)


def art(path, size):
    """The icon as rows of ".", "#" and "o" on its grid, or None when it is not one."""
    image = Image.open(path)
    image.load()
    if image.mode != "LA" or image.size != (size, size):
        faults.append(f"{path}: mode {image.mode}, size {image.size}, not grey with alpha")
        return None
    colours = set(image.getdata())
    if not colours <= set(INKS):
        faults.append(f"{path}: other inks than clear, black and white: {sorted(colours - set(INKS))[:4]}")
        return None
    scale = size // grid_of(size)
    small = image.resize((size // scale, size // scale), Image.NEAREST)
    if small.resize(image.size, Image.NEAREST).tobytes() != image.tobytes():
        faults.append(f"{path}: not made of {scale}-pixel blocks")
        return None
    return ["".join(INKS[small.getpixel((x, y))] for x in range(small.width)) for y in range(small.height)]


def outlined(rows, what):
    """A clear background, and every white pixel away from it."""
    n = len(rows)
    if rows[0][0] != "." or rows[n - 1][n - 1] != ".":
        faults.append(f"{what}: the corners are not clear")
    for y in range(n):
        for x in range(n):
            if rows[y][x] != "o":
                continue
            around = [rows[y + dy][x + dx] if 0 <= y + dy < n and 0 <= x + dx < n else "."
                      for dy in (-1, 0, 1) for dx in (-1, 0, 1)]
            if "." in around:
                faults.append(f"{what}: the white at ({x}, {y}) has no outline")
                return


def margins(rows):
    """The clear rows and columns at each side: left, top, right, bottom."""
    n = len(rows)
    inked = [(x, y) for y in range(n) for x in range(n) if rows[y][x] != "."]
    xs, ys = [x for x, _ in inked], [y for _, y in inked]
    return (min(xs), min(ys), n - 1 - max(xs), n - 1 - max(ys))


def svg_art(path):
    """The SVG's black and white one-row rectangles, as rows on its grid."""
    root = ElementTree.parse(path).getroot()
    side = int(root.get("viewBox").split()[2])
    rows = [["."] * side for _ in range(side)]
    for element in root.iter("{http://www.w3.org/2000/svg}path"):
        ink = {"#000": "#", "#fff": "o"}[element.get("fill")]
        for x, y, w in re.findall(r"M(\d+) (\d+)h(\d+)v1h-\3z", element.get("d")):
            for dx in range(int(w)):
                rows[int(y)][int(x) + dx] = ink
    return ["".join(row) for row in rows]


for name, folder in ((app_id, "apps"), ("application-x-kiv-tesmarok-replay", "mimetypes")):
    drawn = {}
    for size in SIZES:
        rows = art(f"{hicolor}/{size}x{size}/{folder}/{name}.png", size)
        if rows is None:
            continue
        drawn[size] = rows
        outlined(rows, f"{name} {size}")
        if folder == "apps" and margins(rows) != (len(rows) // 16,) * 4:
            faults.append(f"{name} {size}: margins {margins(rows)} on its {len(rows)}-pixel grid, "
                          f"not {len(rows) // 16} on every side")
    for small, large in ((16, 32), (32, 64), (64, 128), (16, 48)):
        if folder == "apps" and small in drawn and large in drawn:
            factor = large // small
            enlarged = ["".join(c * factor for c in row) for row in drawn[small] for _ in range(factor)]
            if enlarged == drawn[large]:
                faults.append(f"{name} {large}: the {small}-pixel drawing enlarged, not one of its own")
    scalable = "icon" if folder == "apps" else "recording"
    if 128 in drawn and svg_art(f"{hicolor}/scalable/{folder}/{name}.svg") != drawn[128]:
        faults.append(f"{name}: the SVG is another picture than the 128-pixel {scalable}")

if len(sys.argv) > 4:
    with open(sys.argv[3], "rb") as sheet, open(sys.argv[4], "rb") as shown:
        if sheet.read() != shown.read():
            faults.append(f"{sys.argv[4]} is not the build's {sys.argv[3]}: copy it again")
print("\n".join(faults))
sys.exit(1 if faults else 0)
