#!/usr/bin/python3
"""icons.py HICOLOR ID — the installed icons are one picture: every PNG (16 to 512 pixels)
is black and white, made of whole blocks of one art grid, and shows a white picture that
fills its width; from 32 pixels up each is the 32-pixel icon enlarged, 24 is 16 on a larger
square, and the scalable SVG, drawn on its own grid, is the 32-pixel icon pixel for pixel."""
import re
import sys
import xml.etree.ElementTree as ElementTree

from PIL import Image

hicolor, app_id = sys.argv[1], sys.argv[2]
faults = []


def icon(size):
    image = Image.open(f"{hicolor}/{size}x{size}/apps/{app_id}.png")
    image.load()
    if image.mode != "L" or image.size != (size, size) or not set(image.getdata()) <= {0, 255}:
        faults.append(f"{size}: mode {image.mode}, size {image.size}, not black and white")
    return image


def grid(image, scale):
    """The image shrunk by scale, when it is made of scale x scale blocks; else None."""
    small = image.resize((image.width // scale, image.height // scale), Image.NEAREST)
    return small if small.resize(image.size, Image.NEAREST).tobytes() == image.tobytes() else None


def svg_picture(path):
    """The SVG's black square with its white one-row rectangles, as an image of its grid."""
    root = ElementTree.parse(path).getroot()
    side = int(root.get("viewBox").split()[2])
    image = Image.new("L", (side, side), 0)
    for path_element in root.iter("{http://www.w3.org/2000/svg}path"):
        for x, y, w in re.findall(r"M(\d+) (\d+)h(\d+)v1h-\3z", path_element.get("d")):
            for dx in range(int(w)):
                image.putpixel((int(x) + dx, int(y)), 255)
    return image


sizes = {16: 1, 24: 1, 32: 1, 48: 1, 64: 2, 96: 3, 128: 4, 256: 8, 512: 16}
images = {size: icon(size) for size in sizes}
for size, scale in sizes.items():
    small = grid(images[size], scale)
    art = images[size].getbbox()
    if small is None:
        faults.append(f"{size}: not made of {scale}-pixel blocks")
    elif art is None or art[2] - art[0] < 16 * scale:
        faults.append(f"{size}: the picture is {art} wide, less than its {16 * scale}-pixel art")
    elif size >= 32 and size != 48 and small.tobytes() != images[32].tobytes():
        faults.append(f"{size}: another picture than the 32-pixel icon")
centred_32 = images[48].crop((8, 8, 40, 40))
if images[32].tobytes() != centred_32.tobytes():
    faults.append("48: not the 32-pixel icon in the middle of its square")
if images[16].tobytes() != images[24].crop((4, 4, 20, 20)).tobytes():
    faults.append("24: not the 16-pixel icon in the middle of its square")
if svg_picture(f"{hicolor}/scalable/apps/{app_id}.svg").tobytes() != images[32].tobytes():
    faults.append("the SVG is another picture than the 32-pixel icon")
print("\n".join(faults))
sys.exit(1 if faults else 0)
