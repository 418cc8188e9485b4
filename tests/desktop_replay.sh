#!/usr/bin/env bash
# desktop_replay.sh — recording and watching on the real desktop program under Xvfb: a
# plain run records itself into Replays/ (the five newest runs that played a game kept,
# other files left alone; a run that played none pushes none out) and its F12
# screenshots replay to the same bytes; a watched replay keeps its
# recording's pace and outcome whatever the player clicks, F12 works while watching,
# Esc and q end it with a closing line, and watching writes no replay and no preferences.
# The viewer's keys show in the title: Up and Down the speed, Space the pause, and Right
# jumps ten seconds on; Left jumps back in the same window, its zoom, speed and pause kept. Ctrl+Q ends a recording as cleanly as the game's own quit, and a
# disk that refuses the recording is said once, on standard error and in the window's
# title.
#
# Every step waits for what it looks at (a screen, a title, a file, the program's end)
# with a deadline that only a hang misses.
set -euo pipefail
source "$(dirname "$0")/tools/needs.sh"
needs Xvfb xdotool
: "${KT_PROGRAM:?KT_PROGRAM must name the program}"
: "${KT_SOURCE_DIR:?KT_SOURCE_DIR must name the source tree}"
tools=$(dirname "${BASH_SOURCE[0]}")/tools
source "$tools/desktop.sh"
work=$(mktemp -d)
trap 'desktop_stop; rm -rf "$work"' EXIT
failures=0
fail() { echo "desktop_replay: $*" >&2; failures=$((failures + 1)); }
fatal() { echo "desktop_replay: $*" >&2; exit 1; }
check() { /usr/bin/python3 "$tools/desktop_checks.py" "$@"; }

x_start "$work" || fatal "$desktop_error"
home_in "$work/home"
export SDL_AUDIODRIVER=dummy
replays="$data/Replays"
kept="$KT_SOURCE_DIR/tests/replays"
# The references: the same game, headless.
KT_NOPLAY=1 "$KT_PROGRAM" --snapshot "$work/snap" >/dev/null 2>&1 || fatal "the snapshot runner failed"
snap="$work/snap"

start() { # NAME ARGS...: the program, and its window
    program_start "$work/$1" -- "${@:2}" || fatal "$1: $desktop_error"
}
shot() { screenshot || fatal "F12 wrote no screenshot"; }
# shows ROW_TOP ROW_END: a fresh screenshot's rows are those of the snapshot's first wave.
shows() { check same_rows "$(shot)" 2 "$snap/8-wave.png" 1 "$1" "$2"; }
shows_notice() { check same "$(shot)" 2 "$snap/1-shareware.png" 1; }
# click_then_quit: a click past the notice (no screenshot: it would be a file written),
# then q; true once the program has ended (a click may come before the game listens).
click_then_quit() { click_at 256 150; type_key q; await 3 ended; }
# ends WHAT: the program ends with status 0.
ends() { program_ends_within 30 || fail "$1 ended with status $status"; }

# --- A plain run records itself; the rotation keeps five runs -------------------------
mkdir -p "$replays"
for n in 1 2 3 4 5 6; do echo old >"$replays/2020-01-0$n-120000.ktreplay"; done
echo mine >"$replays/notes.txt"
start record
click_away 256 150 shows_notice || fatal "the notice did not go at a click"
await 30 shows 318 342 || fail "no buttons after the notice"
click_at 216 329 # 1 Player
await 30 shows 280 317 || fail "no wave after 1 Player"
# The run counts among the kept ones once its wave has gone on a few seconds.
counted() { grep -v '^2020-' "$replays/.runs" 2>/dev/null | grep -q ' game$'; }
await 60 counted || fail "the played game never counted: $(cat "$replays/.runs")"
type_key q
ends "the recorded run"
left=$(cd "$replays" && ls | tr '\n' ' ')
case $left in
"2020-01-03-120000.ktreplay 2020-01-04-120000.ktreplay 2020-01-05-120000.ktreplay 2020-01-06-120000.ktreplay 20"*".ktreplay notes.txt ") ;;
*) fail "Replays/ holds $left" ;;
esac
recording=$(ls "$replays" | grep -v '^2020-' | grep '\.ktreplay$' || true)
[ -n "$recording" ] || fatal "the run left no recording"
recording="$replays/$recording"
"$KT_PROGRAM" --replay "$recording" --snapshot "$work/checked" --2x >"$work/checked.out" || fail "the replay failed"
grep -q ' status=ok$' "$work/checked.out" || fail "the replay said $(cat "$work/checked.out")"
# Every screenshot the run took, which the recording marks, is the replay's of that number.
shots=0
for screenshot in "$data"/screenshot-*.png; do
    n=${screenshot##*-}
    cmp -s "$work/checked/shot-$n" "$screenshot" || fail "the replay's shot-$n is not the desktop's screenshot"
    rm "$screenshot"
    shots=$((shots + 1))
done
[ "$shots" -ge 2 ] || fail "the recorded run took $shots screenshots"
[ ! -e "$work/checked/shot-$(printf %03d $((shots + 1))).png" ] || fail "the replay took more screenshots than the run"

# --- A run that plays no game pushes no recording out ---------------------------------
games=$(cd "$replays" && ls | grep '\.ktreplay$' | tr '\n' ' ')
start nogame
await 60 click_then_quit || fail "the run without a game did not quit"
ends "the run without a game"
left=$(cd "$replays" && ls | grep '\.ktreplay$' | tr '\n' ' ')
for game in $games; do
    case " $left " in *" $game "*) ;; *) fail "a run without a game removed $game" ;; esac
done
[ "$(wc -w <<<"$left")" = 6 ] || fail "after a run without a game Replays/ holds $left"

# --- No data directory: said once, in the title too, and nothing lands elsewhere -------
mkdir -p "$work/nodata" && touch "$work/nodata/file"
cd "$work/nodata"
program_start "$work/nodata-run" XDG_DATA_HOME="$work/nodata/file" || fatal "nodata: $desktop_error"
cd - >/dev/null
await 30 title_is "Kiv Tesmarok (scores not kept)" ||
    fail "without a data directory the title does not say so"
await 60 click_then_quit || fail "the run without a data directory did not quit"
ends "the run without a data directory"
[ "$(grep -c '^kiv-tesmarok: no data directory' "$work/nodata-run.err")" = 1 ] ||
    fail "without a data directory it said: $(cat "$work/nodata-run.err")"
[ "$(ls "$work/nodata")" = file ] || fail "without a data directory it wrote $(ls "$work/nodata")"

# --- Watching: the last six seconds of a kept game, clicked at all along --------------
before=$(ls "$replays" | wc -l)
files=$(cd "$data" && md5sum KTscores Preferences 2>/dev/null || true)
start watch --replay "$kept/quit-in-wave.ktreplay" --from 15
started=$EPOCHREALTIME
for _ in 1 2 3; do
    click_at 300 150
    sleep 0.3 # the clicks' spacing
done
xdotool key F12 e r ctrl+1 ctrl+2
ends "the watched replay"
took=$(awk -v a="$EPOCHREALTIME" -v s="$started" 'BEGIN { printf "%.1f", a - s }')
# The closing line gives the scores and the wave, as the headless replay's does.
expected=$(cat "$kept/quit-in-wave.expected")
[ "$(tail -n 1 "$work/watch.out")" = "$expected" ] ||
    fail "the watched replay said \"$(tail -n 1 "$work/watch.out")\", expected \"$expected\""
# Its pace: not faster than the recording, nor plainly slower (the program keeps time by
# the clock, so a loaded machine does not stretch it).
awk -v t="$took" 'BEGIN { exit !(t >= 5.5 && t < 15) }' ||
    fail "six seconds of recording took $took s to watch"
[ -e "$data/screenshot-001.png" ] || fail "F12 wrote no screenshot while watching"
[ "$(ls "$replays" | wc -l)" = "$before" ] || fail "watching wrote into Replays/"
[ "$(cd "$data" && md5sum KTscores Preferences 2>/dev/null || true)" = "$files" ] ||
    fail "watching changed the score file or the preferences"

# --- Esc and q end a watched replay, once it answers keys ------------------------------
for key in Escape q; do
    start "stop-$key" --replay "$kept/quit-in-wave.ktreplay"
    shot >/dev/null
    type_key "$key"
    ends "$key in a watched replay"
    grep -q '^replay: seconds=[0-9.]* ticks=[0-9]* status=stopped$' "$work/stop-$key.out" ||
        fail "$key: the stopped replay said \"$(cat "$work/stop-$key.out")\""
done

# --- The viewer's keys: the title shows the speed and the pause; jumps run on ---------
# titled KEY TITLE WHAT: the key gives the window that title.
titled() {
    type_key "$1"
    await 30 title_is "$2" || fail "$3 (the title says \"$(xdotool getwindowname "$window" 2>/dev/null)\")"
}
start keys --replay "$kept/quit-in-wave.ktreplay"
shot >/dev/null # once it answers keys
titled Up "Kiv Tesmarok (replay at 2x)" "Up did not play the replay faster"
titled Down "Kiv Tesmarok" "Down did not play the replay at its own pace again"
titled space "Kiv Tesmarok (replay paused)" "Space did not pause the replay"
titled space "Kiv Tesmarok" "Space did not go on with the replay"
titled space "Kiv Tesmarok (replay paused)" "Space did not pause the replay again"
# Paused, the replay moves only when a jump runs it on: three jumps of ten seconds take it
# past the end of its twenty-one, so it ends; without them it would stay paused for ever.
xdotool key Right Right Right
ends "the paused replay after three jumps"
[ "$(tail -n 1 "$work/keys.out")" = "$expected" ] ||
    fail "the replay with jumps said \"$(tail -n 1 "$work/keys.out")\", expected \"$expected\""

# --- A jump back replays in the same window, the viewer's zoom, speed and pause kept ---
# size: the window's inside, "WIDTHxHEIGHT".
size() { xdotool getwindowgeometry "$window" 2>/dev/null | sed -n 's/^ *Geometry: //p'; }
start back --replay "$kept/quit-in-wave.ktreplay" --from 8
shot >/dev/null # once it answers keys
shown=$window
type_key ctrl+1
await 30 test "$(size)" = 512x342 || fail "Ctrl+1 did not show the replay at its size ($(size))"
titled Up "Kiv Tesmarok (replay at 2x)" "Up did not play the replay faster"
titled space "Kiv Tesmarok (replay paused)" "Space did not pause the replay"
# Back, then on: a program started afresh would have neither the pause nor the speed.
type_key Left
titled space "Kiv Tesmarok (replay at 2x)" "after the jump back the replay lost its pace"
window_shown
[ "$window" = "$shown" ] || fail "the jump back opened another window"
[ "$(size)" = 512x342 ] || fail "the jump back lost the zoom ($(size))"
xdotool key Right Right Right
ends "the replay after a jump back"
# One closing line, at the end: the jump back ended nothing.
[ "$(grep '^replay:' "$work/back.out")" = "$expected" ] ||
    fail "the replay with a jump back said \"$(grep '^replay:' "$work/back.out")\", expected \"$expected\""

# --- Ctrl+Q ends the recording cleanly ------------------------------------------------
start ctrlq --record "$work/ctrlq.ktreplay"
click_at 256 150
await 30 test -e "$work/ctrlq.ktreplay" || fail "--record wrote nothing"
shot >/dev/null # once it answers keys
type_key ctrl+q
ends "the run that Ctrl+Q ended"
"$KT_PROGRAM" --replay "$work/ctrlq.ktreplay" --snapshot "$work/ctrlq" >"$work/ctrlq-replay.out" ||
    fail "the Ctrl+Q run's replay failed"
grep -q ' status=ok$' "$work/ctrlq-replay.out" || fail "the Ctrl+Q run replayed as $(cat "$work/ctrlq-replay.out")"

# --- A file that is there is recorded over only with --overwrite ---------------------
status=0
"$KT_PROGRAM" --record "$work/ctrlq.ktreplay" >"$work/kept.out" 2>"$work/kept.err" || status=$?
[ "$status" = 1 ] || fail "--record over a file that is there ended with $status"
grep -q "^kiv-tesmarok: $work/ctrlq.ktreplay: cannot be recorded into: it is there already" "$work/kept.err" ||
    fail "--record over a file that is there said: $(cat "$work/kept.err")"
"$KT_PROGRAM" --replay "$work/ctrlq.ktreplay" --snapshot "$work/kept" >/dev/null ||
    fail "the refused --record changed the file that was there"

# --- A disk that refuses the recording ------------------------------------------------
start full --record /dev/full --overwrite
await 30 title_is "Kiv Tesmarok (not recording: the disk refused)" ||
    fail "the window's title does not say that the recording stopped"
shot >/dev/null # a screenshot's mark, which the disk refuses too
type_key ctrl+q
ends "the unrecorded run"
[ "$(grep -c 'the recording stops here' "$work/full.err")" = 1 ] ||
    fail "the refused recording said: $(cat "$work/full.err")"

[ "$failures" = 0 ] || exit 1
echo "desktop_replay: all passed (watching took $took s)"
