#!/usr/bin/python3
"""golden.py compare|bless GOLDEN_DIR RUN_DIR [DIFF_DIR]

compare: every PNG of GOLDEN_DIR must equal the run's image pixel for pixel; for each
that differs a picture DIFF_DIR/NAME-diff.png is written (the golden image dimmed, the
pixels that differ in full black) and the command fails.
bless: copies the run's PNGs over the golden ones (when a change of picture is intended).
"""
import os
import shutil
import sys

from PIL import Image, ImageChops

mode, golden, run = sys.argv[1], sys.argv[2], sys.argv[3]
names = sorted(n for n in os.listdir(run if mode == "bless" else golden) if n.endswith(".png"))
if mode == "bless":
    os.makedirs(golden, exist_ok=True)
    for name in names:
        shutil.copyfile(os.path.join(run, name), os.path.join(golden, name))
    print(f"blessed {len(names)} images into {golden}")
    sys.exit(0)

diff_dir = sys.argv[4]
os.makedirs(diff_dir, exist_ok=True)
failed = []
for name in names:
    path = os.path.join(run, name)
    if not os.path.exists(path):
        failed.append(f"{name}: missing from the run")
        continue
    want, got = Image.open(os.path.join(golden, name)).convert("L"), Image.open(path).convert("L")
    if want.size != got.size:
        failed.append(f"{name}: size {got.size}, golden {want.size}")
        continue
    delta = ImageChops.difference(want, got)
    box = delta.getbbox()
    if box is None:
        continue
    count = sum(1 for p in delta.getdata() if p)
    marked = Image.eval(want, lambda p: 160 + p * 95 // 255)
    marked.paste(0, mask=delta.point(lambda p: 255 if p else 0))
    out = os.path.join(diff_dir, name.replace(".png", "-diff.png"))
    marked.save(out)
    failed.append(f"{name}: {count} pixels differ within {box}; see {out}")
for line in failed:
    print(line)
sys.exit(1 if failed else 0)
