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
import json, os, random, statistics, subprocess, sys, tempfile, time

PROGRAM = sys.argv[1]
WANTED = int(sys.argv[2]) if len(sys.argv) > 2 else 100
WATCH = (244, 238, 257, 250)  # left, top, right, bottom: the trails' first pixels
CLEAR = "f" * ((WATCH[2] - WATCH[0]) * (WATCH[3] - WATCH[1]) // 4)  # black sky, no trail
work = tempfile.mkdtemp()
log = os.path.join(work, "latency.log")

def xdotool(*args):
    subprocess.run(["xdotool", *map(str, args)], check=True, env=env)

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

env = dict(os.environ, HOME=os.path.join(work, "home"), SDL_AUDIODRIVER="disk",
           SDL_DISKAUDIOFILE=os.path.join(work, "sound.raw"), KT_LATENCYLOG=log,
           KT_LATENCYWATCH=",".join(map(str, WATCH)))
env["XDG_DATA_HOME"] = os.path.join(env["HOME"], ".local", "share")
data = os.path.join(env["XDG_DATA_HOME"], "Kiv Tesmarok")
os.makedirs(data)
high_scores(os.path.join(data, "KTscores"))
with open(os.path.join(data, "Preferences"), "w") as f:
    f.write("Zoom=1\n")

read_fd, write_fd = os.pipe()
xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1024x768x24",
                         "-nolisten", "tcp"], pass_fds=[write_fd], stderr=subprocess.DEVNULL)
os.close(write_fd)
env["DISPLAY"] = ":" + os.read(read_fd, 16).decode().strip()
program = subprocess.Popen([PROGRAM], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
try:
    window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name",
                             "^Kiv Tesmarok$"], env=env, capture_output=True, text=True,
                            timeout=20).stdout.split()[0]

    def click(h, v):
        xdotool("mousemove", "--window", window, h, v)
        xdotool("click", "1")

    def new_game():
        xdotool("key", "e")
        time.sleep(1.0)
        click(196, 329)  # "1 Player"
        time.sleep(5.0)  # the player's screen, then the wave

    click(256, 150)  # the notice away
    time.sleep(1.0)
    click(196, 329)
    time.sleep(5.0)
    sent, fired, dry = [], 0, 0
    deadline = time.monotonic() + 300
    while fired < WANTED and time.monotonic() < deadline:
        time.sleep(random.uniform(0.25, 0.65))
        if last_frame() != CLEAR:
            continue
        h, v = random.randint(120, 380), random.randint(90, 200)
        xdotool("mousemove", "--window", window, h, v)
        sent.append(time.monotonic())
        xdotool("click", "1")
        time.sleep(0.25)
        frames = [l for l in lines() if l[0] == "frame" and float(l[1]) > sent[-1]]
        if any(f[2] != CLEAR for f in frames):
            fired, dry = fired + 1, 0
        else:
            dry += 1
            if dry >= 3:
                new_game()
                dry = 0
finally:
    program.kill()
    program.wait()
    xvfb.kill()
    xvfb.wait()

entries = lines()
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
