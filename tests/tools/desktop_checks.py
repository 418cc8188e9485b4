#!/usr/bin/python3
"""desktop_checks.py — the picture and sound checks of the desktop tests, on the program's
screenshots and captures (PNG) and on the raw float32 samples of SDL's disk audio driver:

    desktop_checks.py CHECK ARGS...   # exit status 0 when the check holds

Pictures are compared as the game's 512 x 342 one-bit screen, sampled at every zoom-th
pixel; references are the snapshot runner's pictures of the same game."""
import sys

import numpy as np
from PIL import Image

def screen(path, zoom):
    """A picture as 342 x 512 booleans (True = black), sampled at every zoom-th pixel."""
    a = np.asarray(Image.open(path).convert("L"))
    assert a.shape == (342 * zoom, 512 * zoom), f"{path} is {a.shape[1]} x {a.shape[0]}"
    return a[::zoom, ::zoom] < 128

CROSS = [0x0000, 0x0180, 0x0180, 0x0180, 0x0180, 0x0180, 0x0180, 0xFFFF,
         0xFFFF, 0x0180, 0x0180, 0x0180, 0x0180, 0x0180, 0x0180, 0x0000]

def with_cross(pic, h, v):
    """The picture with the cross drawn at (h, v): it inverts the pixels under it."""
    out = pic.copy()
    for row, bits in enumerate(CROSS):
        for col in range(16):
            y, x = v - 8 + row, h - 8 + col
            if bits & (0x8000 >> col) and 0 <= y < 342 and 0 <= x < 512:
                out[y, x] = not out[y, x]
    return out

def cmd_size(path, width, height):
    w, h = Image.open(path).size
    return (w, h) == (int(width), int(height))

def cmd_same(a, zoom_a, b, zoom_b):
    return bool((screen(a, int(zoom_a)) == screen(b, int(zoom_b))).all())

def cmd_same_with_cross(shown, zoom, reference, reference_zoom, h, v):
    """The shown picture is the reference with the cross drawn at (h, v), every pixel."""
    expected = with_cross(screen(reference, int(reference_zoom)), int(h), int(v))
    return bool((screen(shown, int(zoom)) == expected).all())

def cmd_same_rows(a, zoom_a, b, zoom_b, top, bottom):
    """Rows top to bottom (exclusive) of the two pictures are the same."""
    t, u = int(top), int(bottom)
    return bool((screen(a, int(zoom_a))[t:u] == screen(b, int(zoom_b))[t:u]).all())

def cmd_white_in(path, zoom, left, top, right, bottom):
    """Prints the number of white pixels in the rectangle."""
    pic = screen(path, int(zoom))
    print(int((~pic[int(top):int(bottom), int(left):int(right)]).sum()))
    return True

def cmd_about_over(shown, zoom, reference, reference_zoom, h, v):
    """The shown picture is the reference with the cross at (h, v) and, over it, a box
    centred on the screen: framed black, white, black twice, white inside, with text;
    nothing outside the box differs."""
    pic = screen(shown, int(zoom))
    base = with_cross(screen(reference, int(reference_zoom)), int(h), int(v))
    ys, xs = np.nonzero(pic != base)
    if len(ys) == 0:
        return False
    # Where the box's black edge lies over black, it differs from nothing: the box may
    # be a pixel larger than what differs, on any side.
    for grow in np.ndindex(2, 2, 2, 2):
        top, left = ys.min() - grow[0], xs.min() - grow[1]
        bottom, right = ys.max() + 1 + grow[2], xs.max() + 1 + grow[3]
        if framed_box(pic, top, left, bottom, right):
            return True
    return False

def framed_box(pic, top, left, bottom, right):
    if abs((left + right) - 512) > 1 or abs((top + bottom) - 342) > 1:
        return False
    box = pic[top:bottom, left:right]
    for d, black in enumerate([True, False, False, True, True, False]):
        ring = [box[d, d:box.shape[1] - d], box[-1 - d, d:box.shape[1] - d],
                box[d:box.shape[0] - d, d], box[d:box.shape[0] - d, -1 - d]]
        if not all(r.all() if black else (~r).all() for r in ring):
            return False
    return 0.02 < box[6:-6, 6:-6].mean() < 0.4

def cmd_read_alert(path, zoom, reference):
    """The score file's alert (its icon and buttons as in the reference, an alert that
    could not open the file) with another message than the reference's."""
    pic, ref = screen(path, int(zoom)), screen(reference, 1)
    icon, buttons = (slice(80, 130), slice(100, 150)), (slice(150, 190), slice(100, 410))
    message = (slice(75, 112), slice(155, 410))
    return bool((pic[icon] == ref[icon]).all() and (pic[buttons] == ref[buttons]).all()
                and not (pic[message] == ref[message]).all() and (~pic[message]).any()
                and pic[message].any())

def cmd_high_score_lines(path, zoom, reference, count):
    """The high-score screen (its heading as in the reference) with `count` lines of
    entries below the heading, where the reference (an empty table) has none."""
    pic, ref = screen(path, int(zoom)), screen(reference, 1)
    if not (pic[60:82] == ref[60:82]).all():
        return False
    rows = [(~pic[y, 100:420]).any() for y in range(84, 240)]
    bands = sum(1 for i, r in enumerate(rows) if r and (i == 0 or not rows[i - 1]))
    return bands == int(count) and not (~ref[84:240, 100:420]).any()

def cmd_rms(path, start, end):
    """Prints the RMS of the raw float32 samples from index start to end."""
    s = np.fromfile(path, dtype="<f4")[int(start):int(end)]
    print(f"{np.sqrt(np.mean(s.astype(np.float64) ** 2)) if len(s) else 0.0:.6f}")
    return len(s) > 0

def cmd_scores(path):
    """Writes a score file with three high scores."""
    entries = [(52340, "ZARA"), (31000, "Mika"), (12500, "\u00c9lan")]
    data = b""
    for score, name in entries + [(0, "")] * (10 - len(entries)):
        raw = name.encode("mac_roman")
        data += score.to_bytes(4, "big", signed=True) + raw + bytes(22 - len(raw))
    open(path, "wb").write(data)
    return True

def cmd_window_icon(values, png):
    """The window's _NET_WM_ICON (xprop's numbers: width, height, then one ARGB value a
    pixel) is the grey and alpha icon `png`, its clear background transparent."""
    numbers = [int(v) for v in open(values).read().split()]
    icon = Image.open(png).convert("LA")
    shown = [(a << 24 | g << 16 | g << 8 | g) for g, a in icon.getdata()]
    return numbers[:2] == list(icon.size) and numbers[2:] == shown

sys.exit(0 if globals()["cmd_" + sys.argv[1]](*sys.argv[2:]) else 1)
