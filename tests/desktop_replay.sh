#!/usr/bin/env bash
# desktop_replay.sh — recording and watching on the real desktop program under Xvfb: a
# plain run records itself into Replays/ (the five newest runs that played a game kept,
# other files left alone; a run that played none pushes none out) and its F12
# screenshot replays to the same bytes; a watched replay keeps its
# recording's pace and outcome whatever the player clicks, F12 works while watching,
# Esc and q end it with a closing line, and watching writes no replay and no preferences.
# Ctrl+Q ends a recording as cleanly as the game's own quit, and a disk that refuses the
# recording is said once, on standard error and in the window's title.
set -euo pipefail
source "$(dirname "$0")/tools/needs.sh"
needs Xvfb xdotool
: "${KT_PROGRAM:?KT_PROGRAM must name the program}"
: "${KT_SOURCE_DIR:?KT_SOURCE_DIR must name the source tree}"
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "desktop_replay: $tool is needed (./kt test installs it)" >&2; exit 1; }
done
source "$KT_SOURCE_DIR/tests/tools/xvfb.sh"
failures=0
fail() { echo "desktop_replay: $*" >&2; failures=$((failures + 1)); }
fatal() { echo "desktop_replay: $*" >&2; exit 1; }
start_xvfb || exit 1
unset KT_CAPTURE KT_AUTOCLICK KT_AUDIOLOG KT_TAP
data="$XDG_DATA_HOME/Kiv Tesmarok"
replays="$data/Replays"
kept="$KT_SOURCE_DIR/tests/replays"

start() { # OUT ARGS...: the program in the background, and its window
    local out=$1
    shift
    "$KT_PROGRAM" "$@" >"$work/$out.out" 2>"$work/$out.err" &
    program_pid=$!
    window=$(timeout 10 xdotool search --sync --onlyvisible --name '^Kiv Tesmarok$' | head -1) ||
        fatal "$out: no window within 10 s"
}
# Sets `status` to the program's exit status once it has ended, waiting at most
# SECONDS, or to "running".
ended() { # SECONDS
    status=running
    for _ in $(seq $(($1 * 20))); do
        if ! kill -0 "$program_pid" 2>/dev/null; then
            status=0
            wait "$program_pid" || status=$?
            program_pid=""
            return
        fi
        sleep 0.05
    done
}
# Waits for a file to appear, at most 5 s.
appears() { for _ in $(seq 100); do [ -e "$1" ] && return 0; sleep 0.05; done; return 1; }
click_at() { xdotool mousemove --window "$window" $(($1 * 2 + 1)) $(($2 * 2 + 1)) click 1; }

# --- A plain run records itself; the rotation keeps five runs -------------------------
mkdir -p "$replays"
for n in 1 2 3 4 5 6; do echo old >"$replays/2020-01-0$n-120000.ktreplay"; done
echo mine >"$replays/notes.txt"
start record
sleep 1
click_at 256 150 # past the notice
sleep 1.5
click_at 216 329 # 1 Player
# The run counts among the kept ones once its wave has gone on a few seconds.
counted() { grep -v '^2020-' "$replays/.runs" 2>/dev/null | grep -q ' game$'; }
for _ in $(seq 400); do counted && break; sleep 0.05; done
counted || fail "the played game never counted: $(cat "$replays/.runs")"
xdotool key F12
appears "$data/screenshot-001.png" || fail "F12 wrote no screenshot while recording"
xdotool key q
ended 5
[ "$status" = 0 ] || fail "the recorded run did not quit with status 0 ($status)"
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
cmp -s "$work/checked/shot-001.png" "$data/screenshot-001.png" ||
    fail "the replay's shot-001.png is not the desktop's screenshot"
rm "$data/screenshot-001.png"

# --- A run that plays no game pushes no recording out ---------------------------------
games=$(cd "$replays" && ls | grep '\.ktreplay$' | tr '\n' ' ')
start nogame
click_at 256 150 # past the notice, and the window has the keyboard
xdotool key q
ended 5
[ "$status" = 0 ] || fatal "the run without a game did not quit with status 0 ($status)"
left=$(cd "$replays" && ls | grep '\.ktreplay$' | tr '\n' ' ')
for game in $games; do
    case " $left " in *" $game "*) ;; *) fail "a run without a game removed $game" ;; esac
done
[ "$(echo $left | wc -w)" = 6 ] || fail "after a run without a game Replays/ holds $left"

# --- No data directory: said once, in the title too, and nothing lands elsewhere -------
mkdir -p "$work/nodata" && touch "$work/nodata/file"
(cd "$work/nodata" && XDG_DATA_HOME="$work/nodata/file" "$KT_PROGRAM" >"$work/nodata.out" 2>"$work/nodata.err") &
program_pid=$!
window=$(timeout 10 xdotool search --sync --onlyvisible --name '^Kiv Tesmarok \(scores not kept\)$' | head -1) ||
    fail "without a data directory the title does not say so"
[ -z "$window" ] || { click_at 256 150; xdotool key q; }
ended 5
[ "$status" = 0 ] || fail "the run without a data directory ended with $status"
[ "$(grep -c '^kiv-tesmarok: no data directory' "$work/nodata.err")" = 1 ] ||
    fail "without a data directory it said: $(cat "$work/nodata.err")"
[ "$(ls "$work/nodata")" = file ] || fail "without a data directory it wrote $(ls "$work/nodata")"

# --- Watching: the last six seconds of a kept game, clicked at all along --------------
before=$(ls "$replays" | wc -l)
files=$(cd "$data" && md5sum KTscores Preferences 2>/dev/null || true)
started=$EPOCHREALTIME
start watch --replay "$kept/quit-in-wave.ktreplay" --from 15
for _ in 1 2 3; do
    click_at 300 150
    sleep 0.3
done
xdotool key F12 e r ctrl+1 ctrl+2
ended 20
took=$(awk -v a="$EPOCHREALTIME" -v s="$started" 'BEGIN { printf "%.1f", a - s }')
[ "$status" = 0 ] || fail "the watched replay ended with $status"
expected=$(sed 's/ score1=[0-9]* score2=[0-9]* wave=[0-9]*//' "$kept/quit-in-wave.expected")
[ "$(tail -n 1 "$work/watch.out")" = "$expected" ] ||
    fail "the watched replay said \"$(tail -n 1 "$work/watch.out")\", expected \"$expected\""
awk -v t="$took" 'BEGIN { exit !(t >= 5.5 && t < 15) }' ||
    fail "six seconds of recording took $took s to watch"
[ -e "$data/screenshot-001.png" ] || fail "F12 wrote no screenshot while watching"
[ "$(ls "$replays" | wc -l)" = "$before" ] || fail "watching wrote into Replays/"
[ "$(cd "$data" && md5sum KTscores Preferences 2>/dev/null || true)" = "$files" ] ||
    fail "watching changed the score file or the preferences"

# --- Esc and q end a watched replay ---------------------------------------------------
for key in Escape q; do
    start "stop-$key" --replay "$kept/quit-in-wave.ktreplay"
    sleep 1
    xdotool key "$key"
    ended 3
    [ "$status" = 0 ] || fail "$key did not end the watched replay ($status)"
    grep -q '^replay: seconds=[0-9.]* ticks=[0-9]* status=stopped$' "$work/stop-$key.out" ||
        fail "$key: the stopped replay said \"$(cat "$work/stop-$key.out")\""
done

# --- The viewer's keys: the title shows the speed and the pause; jumps skip ahead ----
started=$EPOCHREALTIME
start keys --replay "$kept/quit-in-wave.ktreplay"
xdotool key Up
timeout 5 xdotool search --sync --onlyvisible --name '^Kiv Tesmarok \(replay at 2x\)$' >/dev/null ||
    fail "Up did not play the replay faster"
xdotool key Down space
timeout 5 xdotool search --sync --onlyvisible --name '^Kiv Tesmarok \(replay paused\)$' >/dev/null ||
    fail "Space did not pause the replay"
xdotool key space Right Right
ended 20
took=$(awk -v a="$EPOCHREALTIME" -v s="$started" 'BEGIN { printf "%.1f", a - s }')
[ "$(tail -n 1 "$work/keys.out")" = "$expected" ] ||
    fail "the replay with jumps said \"$(tail -n 1 "$work/keys.out")\", expected \"$expected\""
# Twenty of its twenty-one seconds are jumped over; at its own pace it takes 21 s.
awk -v t="$took" 'BEGIN { exit !(t < 15) }' || fail "two jumps on did not skip ahead ($took s)"

# --- Ctrl+Q ends the recording cleanly ------------------------------------------------
start ctrlq --record "$work/ctrlq.ktreplay"
click_at 256 150
appears "$work/ctrlq.ktreplay" || fail "--record wrote nothing"
xdotool key ctrl+q
ended 5
[ "$status" = 0 ] || fail "Ctrl+Q ended the program with $status"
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
"$KT_PROGRAM" --record /dev/full --overwrite >"$work/full.out" 2>"$work/full.err" &
program_pid=$!
window=$(timeout 10 xdotool search --sync --onlyvisible --name '^Kiv Tesmarok \(not recording' | head -1) ||
    fatal "the window's title does not say that the recording stopped"
xdotool key ctrl+q
ended 5
[ "$status" = 0 ] || fail "the unrecorded run ended with $status"
[ "$(grep -c 'the recording stops here' "$work/full.err")" = 1 ] ||
    fail "the refused recording said: $(cat "$work/full.err")"

[ "$failures" = 0 ] || exit 1
echo "desktop_replay: all passed (watching took $took s)"
