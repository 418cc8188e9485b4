# desktop_scenario.sh — sourced by each of the desktop's scenarios (tests/desktop_*.sh that
# say `begin`): the real desktop program on a real X server (Xvfb), driven with xdotool, in
# a home of its own; the references (the same game, headless, from the snapshot runner),
# the window's size, screenshots and captures, the sound on SDL's disk audio driver, and
# the picture checks (desktop_checks.py). A scenario is a script of its own, so that
# CTest names the one that failed, and the scenarios run side by side.
#
#   source "$(dirname "$0")/tools/desktop_scenario.sh"
#   begin                     # its X server and home; `scenario` is the script's name
#   start first KT_CAPTURE=…  # the program, and its window
#   expect_size 1024x684; type_key q; ends_after "key q"
#   end                       # the exit status is the number of failures
#
# Every check waits for what it looks at (a file, a line, a picture) with a deadline that
# only a hang misses: a loaded machine is slow, and these tests judge no speed. Pictures
# and logs of the last run are kept in $KT_BINARY_DIR/<scenario>/; KT_E2E_TRACE=1 traces
# the script.
: "${KT_PROGRAM:?KT_PROGRAM must name the program}"
: "${KT_BINARY_DIR:?KT_BINARY_DIR must name the build directory}"
tools=$(dirname "${BASH_SOURCE[0]}")
source "$tools/needs.sh"
needs Xvfb xauth xdotool xprop wmctrl openbox python3:PIL python3:numpy
source "$tools/desktop.sh"
[ -z "${KT_E2E_TRACE:-}" ] || set -x

scenario=$(basename "$0" .sh) # in every message
keep="$KT_BINARY_DIR/$scenario"
rm -rf "$keep"
mkdir -p "$keep"
work=$(mktemp -d)
trap 'desktop_stop; rm -rf "$work"' EXIT
trap 'exit 1' TERM INT # so that the line above runs when the test is stopped

failures=0
captures="" # the directory of KT_CAPTURE's pictures, where a scenario asks for them
fail() { echo "$scenario: $*" >&2; failures=$((failures + 1)); }
fatal() { echo "$scenario: $*" >&2; exit 1; }
note() { echo "$scenario: $*"; }

# The picture and sound checks, in Python with PIL and numpy.
check() { /usr/bin/python3 "$tools/desktop_checks.py" "$@"; }

# Seconds since the script started (small numbers keep awk's arithmetic exact enough).
script_start=$EPOCHREALTIME
now() { awk -v a="$EPOCHREALTIME" -v s="$script_start" 'BEGIN { printf "%.3f", a - s }'; }
plus() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a + b }'; }
later() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a >= b) }'; } # later NOW THEN

# The references: the same game, headless.
KT_NOPLAY=1 "$KT_PROGRAM" --snapshot "$work/snap" >/dev/null 2>&1 || fatal "the snapshot runner failed"
snap="$work/snap"

# begin: the scenario's own directory, home and X server (a screen large enough for the
# window at twice the size), and no program yet.
begin() {
    dir="$work/$scenario"
    mkdir -p "$dir"
    x_start "$dir" "$keep/xvfb.log" || fatal "$desktop_error"
    home_in "$dir/home"
    export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$dir/sound.raw"
}

# end: the scenario's exit status is its number of failures.
end() {
    [ "$failures" = 0 ] && note "passed; pictures and logs in $keep"
    [ "$failures" = 0 ] || note "$failures check(s) failed; pictures and logs in $keep"
    exit "$failures"
}

# start NAME [VAR=value ...]: starts the program in the environment with the variables
# added, and waits for its window; its output goes to NAME.out and NAME.err.
start() {
    # shellcheck disable=SC2034 # for the scenarios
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
# wave_on_check SHOT: a screenshot was found that shows the wave on.
wave_on_check() { [ -n "$1" ] || fatal "no wave within 30 s of the click on 1 Player"; }
