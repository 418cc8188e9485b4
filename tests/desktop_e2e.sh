#!/usr/bin/env bash
# desktop_e2e.sh — the real desktop program on a real X server (Xvfb), driven with xdotool:
# the window's size and remembered zoom, the pictures it shows (compared pixel for pixel
# with the snapshot runner's), the drawn cursors, clicks and keys reaching the game, the
# sound on SDL's disk audio driver, quitting by key and by closing the window, the score
# file, and the idle processor use on the notice screen.
#
# Pictures and logs of the last run are kept in $KT_BINARY_DIR/desktop_e2e/.
set -euo pipefail
: "${KT_PROGRAM:?KT_PROGRAM must name the program}"
: "${KT_BINARY_DIR:?KT_BINARY_DIR must name the build directory}"
for tool in Xvfb xdotool wmctrl openbox; do
    command -v "$tool" >/dev/null || { echo "desktop_e2e: $tool is needed (./kt test installs it)" >&2; exit 1; }
done
PYTHON=/usr/bin/python3

keep="$KT_BINARY_DIR/desktop_e2e"
rm -rf "$keep"
mkdir -p "$keep"
work=$(mktemp -d)
xvfb_pid="" wm_pid="" program_pid=""
cleanup() {
    for pid in $program_pid $wm_pid $xvfb_pid; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() { echo "desktop_e2e: $*" >&2; failures=$((failures + 1)); }
fatal() { echo "desktop_e2e: $*" >&2; exit 1; }
note() { echo "desktop_e2e: $*"; }

# --- Image and sound checks, in Python with PIL and numpy -----------------------------
cat >"$work/check.py" <<'EOF'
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

def cmd_same_with_cross(shown, zoom, reference, h, v):
    expected = with_cross(screen(reference, 1), int(h), int(v))
    return bool((screen(shown, int(zoom)) == expected).all())

def cmd_cross_on_sky(path, zoom, h, v):
    """The cross drawn over the black sky: white bars, black between them. A trail may
    cross it, so most pixels, not all, must agree."""
    pic = screen(path, int(zoom))
    h, v = int(h), int(v)
    bars = [(v - 1, x) for x in range(h - 8, h + 8)] + [(v, x) for x in range(h - 8, h + 8)]
    bars += [(y, h - 1) for y in range(v - 7, v + 7)] + [(y, h) for y in range(v - 7, v + 7)]
    between = [(v + dy, h + dx) for dy in (-5, -4, 3, 4) for dx in (-5, -4, 3, 4)]
    white = sum(not pic[y, x] for y, x in bars) / len(bars)
    black = sum(bool(pic[y, x]) for y, x in between) / len(between)
    return white > 0.9 and black > 0.9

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

sys.exit(0 if globals()["cmd_" + sys.argv[1]](*sys.argv[2:]) else 1)
EOF
check() { "$PYTHON" "$work/check.py" "$@"; }

# --- The X server -------------------------------------------------------------------
# A screen large enough for the window at twice the size.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$keep/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || fatal "Xvfb did not start"
export DISPLAY=":$(head -1 "$work/display")"

# A fresh user: SDL builds the data directory from these.
export HOME="$work/home"
export XDG_DATA_HOME="$HOME/.local/share"
data="$XDG_DATA_HOME/Kiv Tesmarok"
export SDL_AUDIODRIVER=disk
unset KT_CAPTURE KT_AUTOCLICK KT_AUDIOLOG KT_TAP

# The reference pictures: the same game, headless.
KT_NOPLAY=1 "$KT_PROGRAM" --snapshot "$work/snap" >/dev/null 2>&1 || fatal "the snapshot runner failed"

# --- Running the program --------------------------------------------------------------
# Seconds since the script started (small numbers keep awk's arithmetic exact enough).
script_start=$EPOCHREALTIME
now() { awk -v a="$EPOCHREALTIME" -v s="$script_start" 'BEGIN { printf "%.3f", a - s }'; }
plus() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a + b }'; }
later() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a >= b) }'; } # later NOW THEN
sleep_until() { sleep "$(awk -v t="$1" -v n="$(now)" 'BEGIN { d = t - n; printf "%.3f", (d > 0 ? d : 0) }')"; }

# start NAME [VAR=value ...]: starts the program in the environment with the variables
# added, and waits for its window.
start() {
    local name=$1
    shift
    out="$keep/$name.out" err="$keep/$name.err"
    env "$@" "$KT_PROGRAM" >"$out" 2>"$err" &
    program_pid=$!
    window=$(timeout 10 xdotool search --sync --onlyvisible --name '^Kiv Tesmarok$' | head -1) ||
        fatal "$name: no window within 10 s"
}

size_of_window() {
    local WIDTH HEIGHT
    eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^(WIDTH|HEIGHT)=')"
    echo "${WIDTH}x${HEIGHT}"
}

# expect_size WxH: the window reaches that size within 2 s.
expect_size() {
    local size
    for _ in $(seq 40); do
        size=$(size_of_window)
        [ "$size" = "$1" ] && return
        sleep 0.05
    done
    fail "the window is $size, expected $1"
}

# Mouse actions at screen points (h, v) at the window's zoom: the centre of the pixel.
point_to() { xdotool mousemove --window "$window" $(($1 * zoom + zoom / 2)) $(($2 * zoom + zoom / 2)); }
click_at() { point_to "$1" "$2"; sleep 0.1; xdotool click 1; }
type_key() { xdotool key --clearmodifiers "$1"; }

# shot: the path of a fresh F12 screenshot (the frame buffer as shown, no cursor).
shot() {
    local before
    before=$(grep -c '^screenshot: ' "$out" || true)
    type_key F12
    for _ in $(seq 100); do
        if [ "$(grep -c '^screenshot: ' "$out" || true)" -gt "$before" ]; then
            grep '^screenshot: ' "$out" | tail -1 | cut -c13-
            return
        fi
        sleep 0.02
    done
    fatal "F12 wrote no screenshot"
}

# ends_within SECONDS WHAT: the program ends with status 0 within the time.
ends_within() {
    local t0 status=0
    t0=$(now)
    while kill -0 "$program_pid" 2>/dev/null && ! later "$(now)" "$(plus "$t0" "$1")"; do
        sleep 0.02
    done
    if kill -0 "$program_pid" 2>/dev/null; then
        fail "$2: the program still runs after $1 s"
        kill "$program_pid"
    fi
    wait "$program_pid" || status=$?
    program_pid=""
    [ "$status" = 0 ] || fail "$2: exit status $status"
    note "$2: ended after $(awk -v a="$(now)" -v b="$t0" 'BEGIN { printf "%.2f", a - b }') s"
}

# Samples the disk audio driver has written so far.
samples_played() { echo $(($(stat -c %s "$SDL_DISKAUDIOFILE") / 4)); }

# The first capture named app*.png that appears after the call, within 4 s.
next_capture() {
    local dir=$1 before
    before=$(find "$dir" -name 'app*.png' | wc -l)
    for _ in $(seq 200); do
        [ "$(find "$dir" -name 'app*.png' | wc -l)" -gt "$before" ] && break
        sleep 0.02
    done
    sleep 0.2 # written whole
    find "$dir" -name 'app*.png' | sort | tail -1
}

# The processor time (user + system, all threads) in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$program_pid/stat"; }
sanitized() { grep -q '^KT_SANITIZE:BOOL=ON' "$KT_BINARY_DIR/CMakeCache.txt" 2>/dev/null; }

# --- Run 1: a first start ---------------------------------------------------------------
mkdir -p "$keep/captures"
export SDL_DISKAUDIOFILE="$work/run1.raw"
start run1 KT_CAPTURE="$keep/captures"
zoom=2
expect_size 1024x684
[ -f "$data/Preferences" ] && grep -qx 'Zoom=2' "$data/Preferences" || fail "zoom 2 was not remembered"

point_to 256 150
notice=$(shot)
capture=$(next_capture "$keep/captures")
# The mouse leaves the window: the drawn cursor goes with it.
xdotool mousemove 1279 1023
no_cursor=$(next_capture "$keep/captures")
# Clicked right after a capture, so that the captures fall about 3 k - 0.1 s after the click.
click_at 256 150
clicked=$(now)
check same "$notice" 2 "$work/snap/1-shareware.png" 1 || fail "the notice screen differs from the snapshot's"
[ "$(basename "$capture")" = app01.png ] || fail "the first capture is $(basename "$capture"), not app01.png"
check size "$capture" 1024 684 || fail "the capture is not 1024 x 684"
check same_with_cross "$capture" 2 "$work/snap/1-shareware.png" 256 150 ||
    fail "the capture is not the notice screen with the cross drawn at (256, 150)"
check same "$no_cursor" 2 "$work/snap/1-shareware.png" 1 ||
    fail "the capture after the mouse left the window still shows a cursor"
has_size() { # has_size FILE BYTES: within 3 s
    for _ in $(seq 150); do
        [ "$(stat -c %s "$1" 2>/dev/null)" = "$2" ] && return
        sleep 0.02
    done
    return 1
}
has_size "$data/KTscores" 260 || fail "the first run made no 260-byte score file in $data"

# The title stands still from about 10.4 to 14.4 s after the click (the snapshot runner
# shot it 12 s after its click); the capture of about 11.9 s shows it.
sleep_until "$(plus "$clicked" 10)"
title_seen=""
while [ -z "$title_seen" ] && ! later "$(now)" "$(plus "$clicked" 16)"; do
    picture=$(shot)
    check same "$picture" 2 "$work/snap/3-title.png" 1 && title_seen=$picture
    sleep 0.3
done
[ -n "$title_seen" ] || fail "no screenshot between 10 and 16 s after the click shows the title"
# The captures of those seconds show it too, with the cross drawn where the mouse rests.
next_capture "$keep/captures" >/dev/null
title_captured=""
for capture in "$keep"/captures/app*.png; do
    check same_with_cross "$capture" 2 "$work/snap/3-title.png" 256 150 && title_captured=$capture
done
[ -n "$title_captured" ] || fail "no capture shows the title with the cross at (256, 150)"

click_at 196 329 # "1 Player"
sleep 0.5
point_to 380 180
sleep 6
wave_capture=$(next_capture "$keep/captures")
check cross_on_sky "$wave_capture" 2 380 180 || fail "the wave's capture $(basename "$wave_capture") shows no cross at (380, 180)"

# Sound during the wave.
from=$(samples_played)
sleep 1.5
rms=$(check rms "$SDL_DISKAUDIOFILE" "$from" "$(samples_played)")
note "sound during the wave: RMS $rms"
awk -v r="$rms" 'BEGIN { exit !(r > 0.005) }' || fail "the wave is silent (RMS $rms)"

# Keys: "7" sets the volume (the host stores it), "s" turns the sound off and on again.
xdotool windowfocus --sync "$window" 2>/dev/null || true
type_key 7
sleep 1
grep -qx 'SpeakerVolume=7' "$data/Preferences" || fail "key 7 did not set the speaker volume to 7"
type_key s
sleep 0.5
from=$(samples_played)
sleep 1
rms=$(check rms "$SDL_DISKAUDIOFILE" "$from" "$(samples_played)")
awk -v r="$rms" 'BEGIN { exit !(r < 0.0001) }' || fail "key s did not silence the sound (RMS $rms)"
type_key s

# Space pauses: the picture stands still; a second space lets it go on.
type_key space
sleep 0.5
a=$(shot)
sleep 1
b=$(shot)
cmp -s "$a" "$b" || fail "the picture moved during the pause"
type_key space
sleep 0.5
c=$(shot)
sleep 1
d=$(shot)
cmp -s "$c" "$d" && fail "the picture stood still after the pause"

type_key q
ends_within 2 "key q"
has_size "$data/KTscores" 260 || fail "the score file is not 260 bytes after the run"
grep -qx 'SpeakerVolume=5' "$data/Preferences" || fail "quitting did not restore the speaker volume"

# --- Run 2: no audio device, the automatic click, fullscreen, Ctrl+1, and closing the ----
# window through a window manager
openbox >"$keep/openbox.log" 2>&1 &
wm_pid=$!
sleep 1
start run2 SDL_AUDIODRIVER=no-such-driver KT_AUTOCLICK=2
sleep 0.5
grep -q '^audio engine: ' "$err" || fail "without an audio device there was no 'audio engine:' line"
expect_size 1024x684
before=$(shot)
sleep 3
after=$(shot)
check same "$before" 2 "$work/snap/1-shareware.png" 1 || fail "run 2 did not start on the notice screen"
check same "$after" 2 "$work/snap/1-shareware.png" 1 && fail "KT_AUTOCLICK=2 did not click the notice away"
xdotool windowactivate --sync "$window" 2>/dev/null || true
type_key F11
expect_size 1280x1024
type_key F11
expect_size 1024x684
xdotool windowactivate --sync "$window" 2>/dev/null || true
type_key ctrl+1
expect_size 512x342
grep -qx 'Zoom=1' "$data/Preferences" || fail "Ctrl+1 was not remembered"
sleep 0.5
wmctrl -c 'Kiv Tesmarok'
ends_within 2 "closing the window"
kill "$wm_pid"
wait "$wm_pid" 2>/dev/null || true
wm_pid=""

# --- Run 3: the zoom remembered, and a score file written beforehand ----------------------
check scores "$data/KTscores"
export SDL_DISKAUDIOFILE="$work/run3.raw"
start run3
zoom=1
expect_size 512x342
point_to 256 150
sleep 2 # past the start-up
# Idle: the notice screen with a still mouse (and no captures, which encode PNGs).
ticks0=$(cpu_ticks)
sleep 10
ticks=$(($(cpu_ticks) - ticks0))
percent=$(awk -v t="$ticks" -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.1f", 100 * t / hz / 10 }')
note "idle on the notice screen: $percent% of one core over 10 s"
# An optimised build stays under 2% (the README's figure); a debug build, busy with the
# other tests on a small machine, is allowed more, which still catches a loop that spins.
limit=2
grep -q '^CMAKE_BUILD_TYPE:STRING=Debug' "$KT_BINARY_DIR/CMakeCache.txt" 2>/dev/null && limit=5
if ! sanitized && ! awk -v p="$percent" -v l="$limit" 'BEGIN { exit !(p < l) }'; then
    fail "idle on the notice screen uses $percent% of a core (at most $limit% expected)"
fi

click_at 256 150
clicked=$(now)
sleep_until "$(plus "$clicked" 29)"
scores_seen=""
while [ -z "$scores_seen" ] && ! later "$(now)" "$(plus "$clicked" 42)"; do
    picture=$(shot)
    check high_score_lines "$picture" 1 "$work/snap/6-high-scores.png" 3 && scores_seen=$picture
    sleep 0.5
done
if [ -n "$scores_seen" ]; then
    cp "$scores_seen" "$keep/high-scores.png"
else
    fail "no screenshot between 29 and 42 s after the click shows the three stored high scores"
fi
type_key q
ends_within 2 "key q at zoom 1"

[ "$failures" = 0 ] || { echo "desktop_e2e: $failures failure(s); pictures and logs in $keep" >&2; exit 1; }
note "all checks passed; pictures and logs in $keep"
