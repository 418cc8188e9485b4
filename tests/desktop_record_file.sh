#!/usr/bin/env bash
# desktop_record_file.sh — --record FILE as a user meets it without a display, and with a
# file that is no regular one: a run that ends before its window leaves no empty FILE
# behind (so the same command works once there is a display) and does not empty a file
# --overwrite would replace; a FIFO is refused at once, never waited on.
set -euo pipefail
program=${KT_PROGRAM:?KT_PROGRAM must name the program}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "desktop_record_file: $*" >&2; failures=$((failures + 1)); }
no_display="kiv-tesmarok: no display to open the window on (SDL found only its \"offscreen\" driver, which SDL_VIDEODRIVER=offscreen would choose)"

# run ARGS...: the program with no display; `status`, and its errors in $work/err.
run() {
    mkdir -p "$work/runtime" && chmod 700 "$work/runtime"
    status=0
    env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR="$work/runtime" \
        HOME="$work/home" XDG_DATA_HOME="$work/data" timeout 60 "$program" "$@" \
        >"$work/out" 2>"$work/err" || status=$?
}

for attempt in first second; do
    run --record "$work/run.ktreplay"
    [ "$status" = 1 ] || fail "--record without a display ($attempt): status $status, not 1"
    grep -qxF "$no_display" "$work/err" || fail "--record without a display ($attempt): $(cat "$work/err")"
    [ ! -e "$work/run.ktreplay" ] || fail "--record without a display ($attempt) left a file"
done

printf 'a real game' >"$work/kept.ktreplay"
run --record "$work/kept.ktreplay" --overwrite
[ "$status" = 1 ] || fail "--record --overwrite without a display: status $status, not 1"
[ "$(cat "$work/kept.ktreplay")" = "a real game" ] || fail "--record --overwrite without a display emptied the file"

mkfifo "$work/fifo.ktreplay"
for overwrite in "" --overwrite; do
    # shellcheck disable=SC2086
    run --record "$work/fifo.ktreplay" $overwrite
    [ "$status" = 1 ] || fail "--record FIFO $overwrite: status $status, not 1 (124: it waited)"
    why="it is there already (--overwrite replaces it)"
    [ -z "$overwrite" ] || why="it is not a regular file"
    grep -qxF "kiv-tesmarok: $work/fifo.ktreplay: cannot be recorded into: $why" "$work/err" ||
        fail "--record FIFO $overwrite: $(cat "$work/err")"
done

[ "$failures" = 0 ] && echo "desktop_record_file: passed"
exit "$failures"
