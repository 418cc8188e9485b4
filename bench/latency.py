#!/usr/bin/python3
"""latency.py — what a player feels: the time from a click to the first picture on the
screen that shows its interceptor, and from a boom's start to its first sound leaving
the audio callback, measured on the real desktop program under Xvfb.

    bench/latency.py PROGRAM [CLICKS]   # prints one JSON object

The program runs with KT_LATENCYLOG (its host-side probe, see app/LatencyProbe.h)
watching the pixels just above the centre base, where every interceptor's trail begins.
Clicks go in at random moments of the waves, each only when that patch is clear; a
click's time is its SDL event time, its picture the first presented frame whose patch
shows a trail pixel. Clicks that fire nothing (an empty base, between waves) are left
out. When a base runs dry the game is ended and a new one started."""
import json, os, random, statistics, sys, time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "tools"))
from desktop import Desktop

PROGRAM = sys.argv[1]
WANTED = int(sys.argv[2]) if len(sys.argv) > 2 else 100
WATCH = (244, 238, 257, 250)  # left, top, right, bottom: the trails' first pixels
CLEAR = "f" * ((WATCH[2] - WATCH[0]) * (WATCH[3] - WATCH[1]) // 4)  # black sky, no trail

def lines():
    with open(log) as f:
        return [l.split() for l in f if l.strip()]

def last_frame():
    frames = [l for l in lines() if l[0] == "frame"]
    return frames[-1][2] if frames else None

def high_scores(path):
    """Ten scores no game of the benchmark beats, so that no name is ever asked."""
    entry = (10**6).to_bytes(4, "big") + b"BENCH" + bytes(17)
    with open(path, "wb") as f:
        f.write(entry * 10)

desktop = Desktop(PROGRAM, zoom=1)
log = os.path.join(desktop.work, "latency.log")
high_scores(os.path.join(desktop.data, "KTscores"))
with open(os.path.join(desktop.data, "Preferences"), "w") as f:
    f.write("Zoom=1\n")

with desktop:
    desktop.start(SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=os.path.join(desktop.work, "sound.raw"),
                  KT_LATENCYLOG=log, KT_LATENCYWATCH=",".join(map(str, WATCH)))

    def new_game():
        desktop.key("e")
        time.sleep(1.0)
        desktop.click_at(196, 329)  # "1 Player"
        time.sleep(5.0)  # the player's screen, then the wave

    desktop.click_at(256, 150)  # the notice away
    time.sleep(1.0)
    desktop.click_at(196, 329)
    time.sleep(5.0)
    sent, fired, dry = [], 0, 0
    deadline = time.monotonic() + 300
    while fired < WANTED and time.monotonic() < deadline:
        time.sleep(random.uniform(0.25, 0.65))
        if last_frame() != CLEAR:
            continue
        desktop.point_to(random.randint(120, 380), random.randint(90, 200))
        sent.append(time.monotonic())
        desktop.xdotool("click", "1")
        time.sleep(0.25)
        frames = [l for l in lines() if l[0] == "frame" and float(l[1]) > sent[-1]]
        if any(f[2] != CLEAR for f in frames):
            fired, dry = fired + 1, 0
        else:
            dry += 1
            if dry >= 3:
                new_game()
                dry = 0
    entries = lines()  # read before the cleanup removes the log

clicks = [float(l[1]) for l in entries if l[0] == "click"]
frames = [(float(l[1]), l[2]) for l in entries if l[0] == "frame"]
from_event = []
for send in sent:
    after = [c for c in clicks if c >= send - 0.002]
    if not after:
        continue
    at = after[0]
    before = [f for f in frames if f[0] <= at]
    if not before or before[-1][1] != CLEAR:
        continue
    shown = next((f[0] for f in frames if f[0] > at and f[1] != CLEAR), None)
    if shown is None or shown - at > 0.2:
        continue
    from_event.append(1000 * (shown - at))

booms = [float(l[1]) for l in entries if l[0] == "boom"]
outs = [float(l[1]) for l in entries if l[0] == "boomout"]
sound = []
for out in outs:
    started = [b for b in booms if b <= out]
    if started and out - started[-1] < 0.2:
        sound.append(1000 * (out - started[-1]))
buffer = next(([int(l[2]), int(l[3])] for l in entries if l[0] == "audio-buffer"), None)

def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(p / 100 * (len(ordered) - 1))))] if ordered else None

print(json.dumps({
    "clicks": len(from_event),
    "click_median_ms": statistics.median(from_event) if from_event else None,
    "click_p95_ms": percentile(from_event, 95),
    "booms": len(sound),
    "boom_median_ms": statistics.median(sound) if sound else None,
    "boom_p95_ms": percentile(sound, 95),
    "buffer_frames": buffer[0] if buffer else None,
    "buffer_rate": buffer[1] if buffer else None,
}))
