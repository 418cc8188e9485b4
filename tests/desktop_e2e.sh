#!/usr/bin/env bash
# desktop_e2e.sh — the real desktop program on a real X server (Xvfb), driven with xdotool:
# the window's size and remembered zoom, the pictures it shows (compared pixel for pixel
# with the snapshot runner's), the drawn cursors, clicks and keys reaching the game, the
# sound on SDL's disk audio driver, quitting by key and by closing the window, the score
# file, the About box, a score file that cannot be read, a stop of the whole process in
# the middle of a wave, and a program that waits on the notice screen without spinning
# (the idle figure itself is ./kt bench's, bench/idle.py).
#
# The scenarios run side by side, each on an X server and in a home of its own; every
# check waits for what it looks at (a file, a line, a picture) with a deadline that only
# a hang misses: a loaded machine is slow, and this test judges no speed.
# Pictures and logs of the last run are kept in $KT_BINARY_DIR/desktop_e2e/.
set -euo pipefail
: "${KT_PROGRAM:?KT_PROGRAM must name the program}"
: "${KT_BINARY_DIR:?KT_BINARY_DIR must name the build directory}"
source "$(dirname "$0")/tools/needs.sh"
needs Xvfb xauth xdotool xprop wmctrl openbox python3:PIL python3:numpy
tools=$(dirname "${BASH_SOURCE[0]}")/tools
source "$tools/desktop.sh"

keep="$KT_BINARY_DIR/desktop_e2e"
rm -rf "$keep"
mkdir -p "$keep"
work=$(mktemp -d)
scenario_pids=""
trap 'kill $scenario_pids 2>/dev/null || true; wait; rm -rf "$work"' EXIT

scenario="" # the name of the scenario this shell runs, in every message
failures=0
fail() { echo "desktop_e2e: $scenario: $*" >&2; failures=$((failures + 1)); }
fatal() { echo "desktop_e2e: $scenario: $*" >&2; exit 1; }
note() { echo "desktop_e2e: $scenario: $*"; }

# The picture and sound checks, in Python with PIL and numpy.
check() { /usr/bin/python3 "$tools/desktop_checks.py" "$@"; }

# --- Scenario plumbing ----------------------------------------------------------------
# Seconds since the script started (small numbers keep awk's arithmetic exact enough).
script_start=$EPOCHREALTIME
now() { awk -v a="$EPOCHREALTIME" -v s="$script_start" 'BEGIN { printf "%.3f", a - s }'; }
plus() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a + b }'; }
later() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a >= b) }'; } # later NOW THEN

# The references: the same game, headless.
KT_NOPLAY=1 "$KT_PROGRAM" --snapshot "$work/snap" >/dev/null 2>&1 || fatal "the snapshot runner failed"
snap="$work/snap"

# begin NAME: the scenario's own directory, home and X server (a screen large enough for
# the window at twice the size), and no program yet.
begin() {
    scenario=$1
    dir="$work/$1"
    mkdir -p "$dir"
    trap desktop_stop EXIT
    trap 'exit 1' TERM INT # so that the line above runs when the script stops a scenario
    x_start "$dir" "$keep/$1-xvfb.log" || fatal "$desktop_error"
    home_in "$dir/home"
    export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$dir/sound.raw"
}

# end: the scenario's exit status is its number of failures.
end() {
    [ "$failures" = 0 ] && note "passed"
    exit "$failures"
}

# start NAME [VAR=value ...]: starts the program in the environment with the variables
# added, and waits for its window; its output goes to NAME.out and NAME.err.
start() {
    out="$keep/$1.out" err="$keep/$1.err"
    program_start "$keep/$1" "${@:2}" || fatal "$1: $desktop_error"
}

size_of_window() {
    local WIDTH HEIGHT
    eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^(WIDTH|HEIGHT)=')"
    echo "${WIDTH}x${HEIGHT}"
}
is_size() { [ "$(size_of_window)" = "$1" ]; }

# expect_size WxH: the window reaches that size.
expect_size() { await 30 is_size "$1" || fail "the window is $(size_of_window), expected $1"; }

# has_line FILE LINE: the file holds the whole line.
has_line() { grep -qx "$2" "$1" 2>/dev/null; }
# expect_line FILE LINE WHAT: the file comes to hold the line.
expect_line() { await 30 has_line "$1" "$2" || fail "$3 (no line '$2' in $(basename "$1"))"; }

has_size() { [ "$(stat -c %s "$1" 2>/dev/null)" = "$2" ]; }

# shot: the path of a fresh F12 screenshot; the scenario ends when none comes.
shot() { screenshot || fatal "F12 wrote no screenshot"; }

# shot_until SECONDS TEST ARGS...: takes screenshots until `TEST SHOT ARGS...` holds for
# one, and prints its path; prints nothing when the deadline passes first.
shot_until() {
    local deadline picture
    deadline=$(plus "$(now)" "$1")
    shift
    while ! later "$(now)" "$deadline"; do
        picture=$(shot) || return 1
        "$1" "$picture" "${@:2}" && { echo "$picture"; return; }
        sleep 0.1
    done
}
# shots_until TIME: F12 every quarter second until the script's clock reaches TIME, each
# pressed without waiting for the last (so that a slow machine's checks miss no moment of
# the game); prints the screenshots' paths once all are written.
shots_until() {
    local before count=0
    before=$(screenshots_taken)
    while ! later "$(now)" "$1"; do
        type_key F12
        count=$((count + 1))
        sleep 0.25
    done
    await 30 more_screenshots $((before + count - 1)) || fatal "F12 wrote no screenshot"
    grep '^screenshot: ' "$out" | tail -n +$((before + 1)) | cut -c13-
}
# first_looking CHECK ARGS...: the first picture named on standard input for which the
# picture check holds.
first_looking() {
    local picture
    while IFS= read -r picture; do
        check "$1" "$picture" "${@:2}" && { echo "$picture"; return; }
    done
}
# looks SHOT CHECK ARGS...: the picture check CHECK holds for SHOT.
looks() { check "$2" "$1" "${@:3}"; }
differs() { ! cmp -s "$1" "$2"; }

# ends_after WHAT: the program ends with status 0 (within 30 s, which only a hang misses).
ends_after() {
    local t0
    t0=$(now)
    if program_ends_within 30; then
        note "$1: ended after $(awk -v a="$(now)" -v b="$t0" 'BEGIN { printf "%.2f", a - b }') s"
    elif [ "$status" = running ]; then
        fail "$1: the program still runs after 30 s"
    else
        fail "$1: exit status $status"
    fi
}

# Samples the disk audio driver has written so far.
samples_played() { echo $(($(stat -c %s "$SDL_DISKAUDIOFILE" 2>/dev/null || echo 0) / 4)); }
# rms_of_next SECONDS: the RMS of the next SECONDS of sound, once they are written.
played_past() { [ "$(samples_played)" -ge "$1" ]; }
rms_of_next() {
    local from to
    from=$(samples_played)
    to=$(awk -v f="$from" -v s="$1" 'BEGIN { printf "%d", f + s * 48000 }')
    await "$(plus "$1" 30)" played_past "$to" || fatal "the sound stopped"
    check rms "$SDL_DISKAUDIOFILE" "$from" "$to"
}
quiet() { awk -v r="$(rms_of_next 0.1)" 'BEGIN { exit !(r < 0.0001) }'; }
loud() {
    local rms
    rms=$(rms_of_next 0.5)
    note "sound during the wave: RMS $rms"
    awk -v r="$rms" 'BEGIN { exit !(r > 0.005) }'
}

# The next capture app*.png (written whole, then renamed) that shows what was done
# before the call: one written within 0.2 s of the call may have been composed before
# the last key or click arrived, and is passed over. Within 30 s (they come every 3 s).
captures_made() { find "$1" -name 'app*.png' | wc -l; }
more_captures() { [ "$(captures_made "$1")" -gt "$2" ]; }
next_capture() {
    local since before newest
    since=$EPOCHREALTIME
    before=$(captures_made "$1")
    while await 30 more_captures "$1" "$before"; do
        newest=$(find "$1" -name 'app*.png' | sort | tail -1)
        if awk -v m="$(stat -c %.3Y "$newest")" -v s="$since" 'BEGIN { exit !(m >= s + 0.2) }'; then
            echo "$newest"
            return
        fi
        before=$((before + 1))
    done
    fatal "no capture within 30 s"
}

# capture_showing CHECK ARGS...: the first of the next captures (within 30 s) for which
# the picture check holds, its path; nothing when none does. The program takes a key, a
# click or the mouse's leaving in its own time, so on a loaded machine the first capture
# after it may still show the picture before.
capture_showing() {
    local deadline picture
    deadline=$(plus "$(now)" 30)
    while ! later "$(now)" "$deadline"; do
        picture=$(next_capture "$captures")
        check "$1" "$picture" "${@:2}" && { echo "$picture"; return; }
    done
}

# The processor time (user + system, all threads) in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$program_pid/stat"; }
sanitized() { grep -qE "^KT_SANITIZE(_THREAD)?:BOOL=ON" "$KT_BINARY_DIR/CMakeCache.txt" 2>/dev/null; }

shows_notice() { check same "$(shot)" "$zoom" "$snap/1-shareware.png" 1; }
# A wave is on once the three bases' full stacks of interceptors stand (rows 280-316).
wave_on() { check same_rows "$1" "$zoom" "$snap/8-wave.png" 1 280 317; }
# White pixels of the centre base's stack: one fewer interceptor after a shot.
centre_stack() { check white_in "$1" "$zoom" 228 280 273 317; }

# --- Scenario first-start: the notice, the About box, the captures, the title, a wave -----
first_start() {
    begin first-start
    local captures="$keep/captures"
    mkdir -p "$captures"
    start first-start KT_CAPTURE="$captures"
    zoom=2
    expect_size 1024x684
    # The window's icon (_NET_WM_ICON: width, height, then one ARGB value a pixel) is
    # the 64-pixel icon of the package.
    xprop -id "$window" -notype 32c _NET_WM_ICON | tr -d ',' | cut -d= -f2 >"$keep/icon.txt"
    check window_icon "$keep/icon.txt" "$KT_BINARY_DIR/icons/64.png" || fail "the window's icon is not the 64-pixel icon"
    expect_line "$data/Preferences" Zoom=2 "zoom 2 was not remembered"

    # The About box over the still notice screen; the click that closes it stays with
    # the box, so the notice is still there for the captures after it.
    point_to 256 150
    local notice capture
    notice=$(shot)
    check same "$notice" 2 "$snap/1-shareware.png" 1 || fail "the notice screen differs from the snapshot's"
    type_key F1
    [ -n "$(capture_showing about_over 2 "$notice" 2 256 150)" ] ||
        fail "no capture is the notice with the About box and the cross"
    xdotool click 1
    capture=$(capture_showing same_with_cross 2 "$snap/1-shareware.png" 1 256 150)
    [ -n "$capture" ] || fail "after a click on the About box, no capture is the notice with the cross at (256, 150)"
    [ -z "$capture" ] || check size "$capture" 1024 684 || fail "the capture is not 1024 x 684"
    # The mouse leaves the window: the drawn cursor goes with it.
    xdotool mousemove 1279 1023
    [ -n "$(capture_showing same 2 "$snap/1-shareware.png" 1)" ] ||
        fail "no capture after the mouse left the window is without a cursor"

    # Clicked right after a capture, so that the captures fall about 3 k - 0.1 s after
    # the click. The About box opened meanwhile pauses nothing: the game goes on beneath
    # it; Esc closes it before the title.
    click_at 256 150
    local clicked first
    clicked=$(now)
    await 30 has_size "$data/KTscores" 260 || fail "the first start made no 260-byte score file in $data"
    type_key F1
    first=$(shot)
    await 30 eval 'differs "$first" "$(shot)"' || fail "the game stood still under the About box"
    type_key Escape

    # The title stands still from about 10.4 to 14.4 s after the click (the snapshot
    # runner shot it 12 s after its click).
    local title_seen title_captured=""
    title_seen=$(shots_until "$(plus "$clicked" 16)" | first_looking same 2 "$snap/3-title.png" 1) || true
    [ -n "$title_seen" ] || fail "no screenshot within 16 s of the click shows the title"
    # The captures of those seconds show it too, with the cross drawn where the mouse
    # rests and no About box.
    next_capture "$captures" >/dev/null
    for capture in "$captures"/app*.png; do
        check same_with_cross "$capture" 2 "$snap/3-title.png" 1 256 150 && title_captured=$capture
    done
    [ -n "$title_captured" ] || fail "no capture shows the title with the cross at (256, 150)"
    # Whatever was open, the captures kept their rhythm of 3 s (a second either way for a
    # loaded machine; a capture missed or doubled is 3 s off).
    # shellcheck disable=SC2012
    ls --full-time --time-style=+%s.%N "$captures"/app*.png | awk '{ print $6 }' | sort -n >"$dir/times"
    awk 'NR > 1 && ($1 - last < 1 || $1 - last > 5) { bad = 1; print "  " NR ": " $1 - last " s" }
         { last = $1 } END { exit bad }' "$dir/times" >&2 || fail "the captures were not 3 s apart"

    click_at 196 329 # "1 Player"
    point_to 380 180
    local wave
    wave=$(shot_until 30 wave_on) || true
    wave_on_check "$wave"
    sound_and_keys
    # Paused, the picture stands still: a capture is exactly the screenshots taken before
    # and after it (a capture's 3 s apart), with the cross drawn at the pinned mouse. The
    # game thread takes the key in its own time, so on a loaded machine the first
    # screenshot may still show the moving wave: then the next capture is tried.
    type_key space
    local paused="" why=""
    await 60 paused_capture ||
        fail "paused, no capture was the screenshots before and after it with the cross at (380, 180): $why"
    type_key space
    await 30 eval 'differs "$paused" "$(shot)"' || fail "the picture stood still after the pause"

    type_key q
    ends_after "key q"
    has_size "$data/KTscores" 260 || fail "the score file is not 260 bytes after the run"
    has_line "$data/Preferences" SpeakerVolume=5 || fail "quitting did not restore the speaker volume"
    end
}

# paused_capture: the screenshots before and after the next capture are the same, and
# the capture is that picture with the cross at (380, 180); `paused` is that picture.
paused_capture() {
    local before capture
    before=$(shot)
    capture=$(next_capture "$captures")
    paused=$(shot)
    if ! cmp -s "$before" "$paused"; then
        why="the picture moved across $(basename "$capture")"
        return 1
    fi
    check same_with_cross "$capture" 2 "$paused" 2 380 180 || { why="$(basename "$capture") differs"; return 1; }
}

wave_on_check() { [ -n "$1" ] || fatal "no wave within 30 s of the click on 1 Player"; }

# Sound during the wave; "7" sets the volume (the host stores it), "s" turns the sound
# off and on again.
sound_and_keys() {
    await 30 loud || fail "the wave is silent"
    local rms
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    type_key 7
    expect_line "$data/Preferences" SpeakerVolume=7 "key 7 did not set the speaker volume to 7"
    type_key s
    await 30 quiet || fail "key s did not silence the sound"
    rms=$(rms_of_next 1)
    awk -v r="$rms" 'BEGIN { exit !(r < 0.0001) }' || fail "key s did not keep the sound off (RMS $rms)"
    type_key s
}

# --- Scenario window: no audio device, the automatic click, fullscreen, Ctrl+1, closing
# the window through a window manager; then a score file that cannot be read --------------
window_and_unreadable() {
    begin window
    wm_start "$keep/openbox.log" || fatal "$desktop_error"
    start window SDL_AUDIODRIVER=no-such-driver KT_AUTOCLICK=2
    zoom=2
    await 30 grep -q '^audio engine: ' "$err" || fail "without an audio device there was no 'audio engine:' line"
    expect_size 1024x684
    local before after started
    started=$(now)
    before=$(shot)
    check same "$before" 2 "$snap/1-shareware.png" 1 || fail "the program did not start on the notice screen"
    after=$(shot_until 30 differs "$before")
    [ -n "$after" ] || fail "KT_AUTOCLICK=2 did not click the notice away"
    later "$(now)" "$(plus "$started" 1.5)" || fail "KT_AUTOCLICK=2 clicked before 2 s"
    xdotool windowactivate --sync "$window" 2>/dev/null || true
    type_key F11
    expect_size 1280x1024
    type_key F11
    expect_size 1024x684
    xdotool windowactivate --sync "$window" 2>/dev/null || true
    type_key ctrl+1
    expect_size 512x342
    expect_line "$data/Preferences" Zoom=1 "Ctrl+1 was not remembered"
    wmctrl -c 'Kiv Tesmarok'
    ends_after "closing the window"

    # A directory where the score file should be cannot be read: the file error's alert
    # comes after the notice, the program goes on, and nothing replaces the directory.
    rm -f "$data/KTscores"
    mkdir -p "$data/KTscores/inside"
    start unreadable
    zoom=1
    expect_size 512x342
    click_away 256 150 shows_notice || fatal "the notice did not go at a click"
    local alert
    alert=$(shot_until 30 looks read_alert 1 "$snap/d4-alert.png")
    [ -n "$alert" ] || fail "no 'Could not read file' alert after the notice (KTscores a directory)"
    cp "$alert" "$keep/unreadable-alert.png" 2>/dev/null || true
    running || fail "the program ended on a score file it could not read"
    [ -d "$data/KTscores/inside" ] || fail "the score file's directory was replaced"
    type_key ctrl+q
    ends_after "Ctrl+Q over the alert"
    [ -d "$data/KTscores/inside" ] || fail "the score file's directory was replaced"
    kill "$wm_pid"
    wait "$wm_pid" 2>/dev/null || true
    wm_pid=""
    end
}

# --- Scenario scores: the zoom remembered, a score file written beforehand, idle use ---
stored_scores() {
    begin scores
    mkdir -p "$data"
    echo Zoom=1 >"$data/Preferences"
    check scores "$data/KTscores"
    start scores
    zoom=1
    expect_size 512x342
    point_to 256 150
    await 30 eval 'check same "$(shot)" 1 "$snap/1-shareware.png" 1' || fail "no notice screen"
    # Idle: the notice screen with a still mouse (and no captures, which encode PNGs).
    # The figure is printed for ./kt bench, which judges it; this test only catches a
    # program that spins (a quarter of a core), which no load on the machine can cause.
    local ticks0 ticks percent limit=25
    ticks0=$(cpu_ticks)
    sleep 10 # the window of the measurement
    ticks=$(($(cpu_ticks) - ticks0))
    percent=$(awk -v t="$ticks" -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.1f", 100 * t / hz / 10 }')
    echo "desktop_e2e: idle on the notice screen: $percent% of one core over 10 s"
    if ! sanitized && ! awk -v p="$percent" -v l="$limit" 'BEGIN { exit !(p < l) }'; then
        fail "the program spins on the notice screen: $percent% of a core (under $limit% expected)"
    fi

    click_at 256 150
    local clicked scores_seen
    clicked=$(now)
    scores_seen=$(shot_until 45 looks high_score_lines 1 "$snap/6-high-scores.png" 3)
    if [ -n "$scores_seen" ]; then
        cp "$scores_seen" "$keep/high-scores.png"
        later "$(now)" "$(plus "$clicked" 20)" || fail "the high scores came before 20 s after the click"
    else
        fail "no screenshot within 45 s of the click shows the three stored high scores"
    fi
    type_key q
    ends_after "key q at zoom 1"
    end
}

# --- Scenario stopped: the whole process stopped for 20 s in the middle of a wave, with
# an interceptor on its way; then it goes on, draws, answers the mouse and quits --------
stopped() {
    begin stopped
    start stopped
    zoom=2
    expect_size 1024x684
    click_away 256 150 shows_notice || fatal "the notice did not go at a click"
    await 30 eval 'check same_rows "$(shot)" 2 "$snap/8-wave.png" 1 318 342' || fail "no buttons after the notice"
    click_at 196 329 # "1 Player"
    local wave before after
    wave=$(shot_until 30 wave_on) || true
    wave_on_check "$wave"
    await 30 fire_once || fail "a click in the wave fired no interceptor"
    kill -STOP "$program_pid"
    await 30 all_stopped || fatal "the process did not stop"
    before=$(stat -c %s "$SDL_DISKAUDIOFILE")
    sleep 20 # the stop itself
    [ "$(stat -c %s "$SDL_DISKAUDIOFILE")" = "$before" ] || fail "the process was not stopped"
    kill -CONT "$program_pid"
    running || fatal "the program did not survive the stop"
    after=$(shot)
    await 30 eval 'differs "$after" "$(shot)"' || fail "the picture stood still after the stop"
    # The catching up may have ended the wave (the next one brings interceptors) or the
    # game (a click on "1 Player" starts another; during a wave the game ignores it).
    if ! await 30 fire_once; then
        click_at 196 329
        await 60 fire_once || fail "after the stop, no click fired an interceptor"
    fi
    type_key q
    ends_after "key q after the stop"
    end
}

# all_stopped: every thread of the program has stopped (a stop reaches each in its own
# time, and a thread in the middle of a write finishes it first).
all_stopped() {
    local task
    for task in /proc/"$program_pid"/task/*/stat; do
        [ "$(sed 's/.*) //' "$task" | cut -d' ' -f1)" = T ] || return 1
    done
}

# fire_once: a click at (250, 120) takes an interceptor off the centre base's stack
# within 5 s (false when the stack is empty, the wave is not on, or nothing answered).
fire_once() {
    local picture before
    picture=$(shot)
    before=$(centre_stack "$picture")
    [ "$before" -gt 0 ] || return 1
    click_at 250 120
    await 5 eval '[ "$(centre_stack "$(shot)")" -lt "$before" ]'
}

# --- Running the scenarios side by side --------------------------------------------------
# KT_E2E_SCENARIOS="stopped scores" runs only those (when chasing a failure).
for run in ${KT_E2E_SCENARIOS:-first_start window_and_unreadable stored_scores stopped}; do
    ( [ -z "${KT_E2E_TRACE:-}" ] || set -x; "$run" ) >"$keep/$run.log" 2>&1 &
    scenario_pids="$scenario_pids $!"
done
total=0
for pid in $scenario_pids; do
    wait "$pid" || total=$((total + 1))
done
scenario_pids=""
cat "$keep"/*.log
[ "$total" = 0 ] || { echo "desktop_e2e: $total scenario(s) failed; pictures and logs in $keep" >&2; exit 1; }
echo "desktop_e2e: all checks passed; pictures and logs in $keep"
