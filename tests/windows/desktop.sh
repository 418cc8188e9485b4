#!/usr/bin/env bash
# desktop.sh BUILD LINUX_PROGRAM [SCORE_SERVER] — the Windows program's desktop under Wine
# on Xvfb, as a player uses it: the window opens at twice the game's size, a click leaves
# the notice, "1 Player" starts a wave, F12 writes screenshots, End Game and Quit end the
# run with status 0, leaving KTscores, Preferences and the run's recording in the Wine
# user's %APPDATA%\Kiv Tesmarok (a user named "Zoë李"); that recording replays on Linux
# (LINUX_PROGRAM) and under Wine to the same closing line and pictures, and its F12
# marks are the screenshots the Windows program wrote. With the Linux score server
# (SCORE_SERVER, on a port of its own choosing), the run is sent at the quit and answered.
set -euo pipefail
source "$(dirname "$0")/wine.sh" "$1"
linux_program=$(realpath "$2")
score_server=${3:+$(realpath "$3")}
source "$source_dir/tests/tools/needs.sh"
needs Xvfb xauth xdotool python3:PIL python3:numpy
source "$source_dir/tests/tools/desktop.sh"
work=$(mktemp -d)
server_pid=""
trap '[ -z "$server_pid" ] || kill "$server_pid"; desktop_stop; wine_stop; rm -rf "$work"' EXIT
failures=0
fail() { echo "windows desktop: $*" >&2; failures=$((failures + 1)); }
fatal() { echo "windows desktop: $*" >&2; exit 1; }
check() { /usr/bin/python3 "$source_dir/tests/tools/desktop_checks.py" "$@"; }

# The screenshot that F12 wrote, whose Windows path the program names (C:\users\...).
screenshot() {
    local before windows
    before=$(screenshots_taken)
    type_key F12
    await 30 more_screenshots "$before" || { echo "F12 wrote no screenshot" >&2; return 1; }
    windows=$(grep '^screenshot: ' "$program_out" | tail -1 | cut -c13-)
    windows=${windows//\\//}
    echo "$KT_WINE_PREFIX/drive_c/${windows#[Cc]:/}"
}
shot() { screenshot || fatal "F12 wrote no screenshot"; }
shows_notice() { check same "$(shot)" 2 "$work/snap/1-shareware.png" 1; }
# The buttons, all active, as the title shows them.
buttons_on() { check same_rows "$(shot)" 2 "$work/snap/2-welcome.png" 1 318 342; }
# A wave: the side bases' full stacks of interceptors (rows 280-316), left and right.
wave_on() {
    local picture
    picture=$(shot)
    check same_rows "$picture" 2 "$work/snap/8-wave.png" 1 280 317 ||
        /usr/bin/python3 - "$picture" "$work/snap/8-wave.png" <<'PYTHON'
import sys
import numpy as np
from PIL import Image
shown = np.asarray(Image.open(sys.argv[1]).convert("L"))[::2, ::2] < 128
wave = np.asarray(Image.open(sys.argv[2]).convert("L")) < 128
sides = np.r_[0:228, 274:512]
sys.exit(0 if (shown[280:317][:, sides] == wave[280:317][:, sides]).all() else 1)
PYTHON
}
size_is() {
    local WIDTH HEIGHT
    eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^(WIDTH|HEIGHT)=')"
    [ "${WIDTH}x${HEIGHT}" = "$1" ]
}
# Clicks (h, v) until the program has ended (a click can reach a busy game too early).
click_until_ended() {
    for _ in 1 2 3 4 5 6; do
        click_at "$1" "$2"
        await 10 ended && return 0
    done
    return 1
}

data=$(win_data)
rm -rf "$data"
"$linux_program" --snapshot "$work/snap" >/dev/null || fatal "the Linux snapshot runner failed"
x_start "$work" || fatal "$desktop_error"
wine_stop # the one --version started without a display
export KT_PROGRAM=$windows_program SDL_AUDIODRIVER=dummy
sending=()
if [ -n "$score_server" ]; then
    "$score_server" --port 0 --data "$work/server" >"$work/server.out" 2>&1 &
    server_pid=$!
    await 30 grep -q '^kiv-tesmarok-server: listening on http://' "$work/server.out" ||
        fatal "the score server did not start: $(cat "$work/server.out")"
    sending=(--score-server "$(sed -n 's|^kiv-tesmarok-server: listening on \(http://[^ ]*\)/$|\1|p' "$work/server.out")")
fi
program_start "$work/run" -- "${sending[@]}" || fatal "$desktop_error"
await 30 size_is 1024x684 || fail "the window is not 1024 x 684"
click_away 256 150 shows_notice || fatal "the notice did not go at a click"
await 30 buttons_on || fail "no buttons after the notice"
click_at 216 329 # 1 Player
await 30 wave_on || fail "no wave after 1 Player"
counted() { grep -q ' game$' "$data/Replays/.runs" 2>/dev/null; }
await 60 counted || fail "the played game never counted: $(cat "$data/Replays/.runs" 2>/dev/null)"
type_key e # ends the game
await 60 buttons_on || fail "no buttons after the game ended"
click_until_ended 456 329 || fail "Quit did not end the program" # Quit
program_ends_within 30 || fail "the program ended with status $status"

# The server's final answer, after its 202 and the polls: the game of score 0 asked for
# no name and the desktop sends none, which the server refuses; a run with a name ranks.
answered() {
    grep -q '\.ktreplay: world table: score 0 (, wave 1) is number 1$' "$work/run.out" ||
        grep -q '\.ktreplay: the world table refused the run: a game asked for no name, and none was sent$' \
            "$work/run.out"
}
[ -z "$score_server" ] || answered ||
    fail "the score server's answer never came: $(grep -v '^screenshot' "$work/run.out")"
[ "$(stat -c %s "$data/KTscores" 2>/dev/null)" = 260 ] || fail "no score file of 260 bytes in $data"
grep -q '^SpeakerVolume=' "$data/Preferences" 2>/dev/null || fail "no Preferences in $data"
recording=$(find "$data/Replays" -name '*.ktreplay' | head -1)
[ -n "$recording" ] || fatal "the run left no recording in $data/Replays"

# The recording: the same game on Linux and under Wine, and the screenshots it marks.
"$linux_program" --replay "$recording" --snapshot "$work/linux" --2x >"$work/linux.out" ||
    fail "the Linux replay failed: $(cat "$work/linux.out")"
wine_program --replay "$recording" --snapshot "$work/wine" --2x >"$work/wine.out" ||
    fail "the replay under Wine failed: $(cat "$work/wine.out")"
line=$(tail -n 1 "$work/linux.out")
case $line in *" status=ok") ;; *) fail "the Linux replay said \"$line\"" ;; esac
[ "$(tail -n 1 "$work/wine.out")" = "$line" ] || fail "under Wine: \"$(tail -n 1 "$work/wine.out")\", on Linux \"$line\""
for picture in "$work"/linux/*.png; do
    cmp -s "$picture" "$work/wine/$(basename "$picture")" || fail "$(basename "$picture") differs between Linux and Wine"
done
shots=0
for screenshot in "$data"/screenshot-*.png; do
    shots=$((shots + 1))
    cmp -s "$screenshot" "$work/linux/shot-${screenshot##*-}" ||
        fail "$(basename "$screenshot") is not the Linux replay's shot-${screenshot##*-}"
done
[ "$shots" -ge 4 ] || fail "the run wrote $shots screenshots"
echo "windows desktop: $(basename "$recording"): $line, $shots screenshots"
[ "$failures" = 0 ] || exit 1
echo "windows desktop: all passed"
