#!/usr/bin/python3
"""idle.py — the desktop program's processor use while it waits: the notice screen with a
still mouse, at zoom 1, measured on the real program under Xvfb over ten seconds, with
SDL's disk audio driver (the sound it would play is written to a file).

    bench/idle.py PROGRAM   # prints one JSON object

The measurement starts once the program has answered a first F12 (its loop runs, the
window is drawn) and the mouse rests over the window; no captures are taken."""
import glob, json, os, sys, time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "tools"))
from desktop import Desktop, await_condition

SECONDS = 10

desktop = Desktop(sys.argv[1], zoom=1)
with open(os.path.join(desktop.data, "Preferences"), "w") as f:
    f.write("Zoom=1\n")
with desktop:
    desktop.start(SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=os.path.join(desktop.work, "sound.raw"))
    desktop.point_to(256, 150)
    desktop.key("F12")
    if not await_condition(60, lambda: glob.glob(os.path.join(desktop.data, "screenshot-*.png"))):
        sys.exit("idle.py: the program wrote no screenshot")
    time.sleep(1.0)  # the screenshot's own work, done
    before = desktop.cpu_seconds()
    time.sleep(SECONDS)
    used = desktop.cpu_seconds() - before
print(json.dumps({"seconds": SECONDS, "idle_percent": 100 * used / SECONDS}))
