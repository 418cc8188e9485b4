# desktop.sh — sourced by every script that drives the real desktop program on a virtual
# X server (the desktop tests, the replay recorder): the server, a window manager, a
# fresh user's home, the program and its window, the mouse and keys in game coordinates,
# and the cleanup. In short:
#
#   source tests/tools/desktop.sh          # after needs.sh's `needs Xvfb xdotool ...`
#   trap desktop_stop EXIT
#   x_start "$dir"                         # DISPLAY on a display Xvfb picks itself
#   home_in "$dir/home"                    # HOME, XDG_DATA_HOME and `data`
#   program_start "$dir/run" ARGS...       # `program_pid`, `window`; zoom=2
#   click_at 256 150; type_key q; program_ends_within 60
#
# Waits are on conditions with deadlines generous enough for a loaded machine: they fail
# a program that hangs, never one that is merely slow. `KT_PROGRAM` names the program.
xvfb_pid="" wm_pid="" program_pid="" program_out="" window="" status=""
desktop_error="" # why the last step failed, for the script's own message
zoom=2 # the window's zoom, for the game coordinates of the mouse

# await SECONDS COMMAND...: runs the command every 50 ms until it succeeds; false when the
# deadline passes first.
await() {
    local deadline
    deadline=$(($(microseconds "$EPOCHREALTIME") + $(microseconds "$1")))
    shift
    until "$@"; do
        [ "$(microseconds "$EPOCHREALTIME")" -lt "$deadline" ] || return 1
        sleep 0.05
    done
}
# microseconds SECONDS: the whole microseconds in a number of seconds such as 2 or 0.25.
microseconds() { printf '%.0f' "${1}e6"; }

# x_start DIR [LOG]: an Xvfb of 1280 x 1024 (room for the window at twice the size, and for
# fullscreen), on the display it finds free itself (-displayfd), so servers started side by
# side never collide. Its log is LOG (DIR/xvfb.log); DISPLAY points at it. -noreset: when
# the last client leaves (one program ended, the next not yet started) the server goes on
# instead of resetting, which a program connecting just then would find closed.
x_start() {
    local log=${2:-$1/xvfb.log}
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$1/display" >"$log" 2>&1 &
    xvfb_pid=$!
    await 60 test -s "$1/display" || { desktop_error="Xvfb did not start (see $log)"; return 1; }
    DISPLAY=":$(head -1 "$1/display")"
    export DISPLAY
}

# wm_start LOG: openbox on the display, once it has finished starting. It answers wmctrl
# early, before it has looked at the windows already there and while it may still be
# loading fonts (seconds on a machine whose font cache is new); a window mapped in that
# time is never managed, and SDL then waits for it for ever. Openbox runs its --startup
# command once the start is done.
wm_start() {
    local ready
    ready="$1.ready"
    openbox --startup "touch '$ready'" >"$1" 2>&1 &
    wm_pid=$!
    await 60 test -e "$ready" || {
        desktop_error="openbox did not start within 60 s ($(alive "$wm_pid" && echo running || echo ended):"
        desktop_error+=" $(tail -3 "$1" | tr '\n' ' '))"
        return 1
    }
    rm -f "$ready"
}

# home_in DIR: a fresh user, whose data directory (`data`) SDL builds from these.
home_in() {
    export HOME="$1" XDG_DATA_HOME="$1/.local/share"
    # shellcheck disable=SC2034 # for the scripts that source this one
    data="$XDG_DATA_HOME/Kiv Tesmarok"
    unset KT_CAPTURE KT_AUTOCLICK KT_AUDIOLOG KT_TAP KT_LATENCYLOG
}

# program_start BASE [VAR=value ...] [-- ARGS...]: the program in the environment with the
# variables added, its output in BASE.out (`program_out`) and BASE.err; waits for its
# window (`window`).
program_start() {
    local base=$1 vars=()
    shift
    while [ $# -gt 0 ] && [ "$1" != -- ]; do vars+=("$1"); shift; done
    [ $# -eq 0 ] || shift
    program_out=$base.out
    env "${vars[@]}" "$KT_PROGRAM" "$@" >"$base.out" 2>"$base.err" &
    program_pid=$!
    # A first start on a new machine builds caches, and other jobs may load it.
    await 60 window_shown || {
        desktop_error="no window within 60 s ($(running && echo running || echo ended):"
        desktop_error+=" $(tail -3 "$base.err" | tr '\n' ' '))"
        return 1
    }
}

# screenshot: the path of a fresh F12 screenshot (the frame buffer as shown, no cursor),
# which the program names on its standard output.
screenshot() {
    local before
    before=$(screenshots_taken)
    type_key F12
    await 30 more_screenshots "$before" || { echo "F12 wrote no screenshot" >&2; return 1; }
    grep '^screenshot: ' "$program_out" | tail -1 | cut -c13-
}
screenshots_taken() { grep -c '^screenshot: ' "$program_out" || true; }
more_screenshots() { [ "$(screenshots_taken)" -gt "$1" ]; }

# window_shown: the program's window is up (`window`); its title may already carry a note
# in brackets (a recording the disk refused). Asked again and again rather than with
# --sync, which gives up at once when a window it looks at goes away meanwhile (as the
# window manager's frame of the last program does).
window_shown() {
    window=$(xdotool search --onlyvisible --name '^Kiv Tesmarok( \(.*\))?$' 2>/dev/null | head -1)
    [ -n "$window" ]
}

# title_is TITLE: the program's window has that title now.
title_is() { [ "$(xdotool getwindowname "$window" 2>/dev/null)" = "$1" ]; }

alive() { kill -0 "$1" 2>/dev/null; }
running() { [ -n "$program_pid" ] && alive "$program_pid"; }
ended() { ! running; }

# program_ends_within SECONDS: the program ends within the time; `status` is its exit
# status, or "running" when it had to be killed.
program_ends_within() {
    if await "$1" ended; then
        status=0
        wait "$program_pid" || status=$?
    else
        status=running
        kill "$program_pid"
        wait "$program_pid" 2>/dev/null || true
    fi
    program_pid=""
    [ "$status" = 0 ]
}

# The mouse at the screen point (h, v): the centre of that game pixel at the window's zoom.
# X delivers the motion before the press, so a click lands where the mouse went.
point_to() { xdotool mousemove --window "$window" $(($1 * zoom + zoom / 2)) $(($2 * zoom + zoom / 2)); }
click_at() { point_to "$1" "$2"; xdotool click 1; }
type_key() { xdotool key --clearmodifiers "$1"; }

# click_away H V SHOWS...: once the screen that `SHOWS...` recognises is up, clicks at
# (h, v) until it goes; a click that reaches a loaded program before its game listens is
# lost, so it is made again (at most six times, ten seconds each).
click_away() {
    local h=$1 v=$2
    shift 2
    await 60 "$@" || return 1
    for _ in 1 2 3 4 5 6; do
        click_at "$h" "$v"
        await 10 not "$@" && return 0
    done
    return 1
}
not() { ! "$@"; }

# desktop_stop: ends the program, the window manager and the server (a stopped process is
# continued first, so that it can end), for a trap on EXIT.
desktop_stop() {
    local pid
    for pid in $program_pid $wm_pid $xvfb_pid; do
        kill -CONT "$pid" 2>/dev/null
        kill "$pid" 2>/dev/null
    done
    wait 2>/dev/null
    return 0
}
