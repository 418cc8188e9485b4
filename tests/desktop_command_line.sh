#!/usr/bin/env bash
# desktop_command_line.sh — the desktop program's command line as a user meets it without
# a display: --help and --version answer on standard output with status 0, a bad option
# says so with the usage on standard error and status 2, and the game itself says in a line
# that there is no display and ends with status 1 instead of running unseen; none of them
# records a replay.
set -euo pipefail
program=${KT_PROGRAM:?KT_PROGRAM must name the program}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
version=$(sed -n 's/^project(KivTesmarok VERSION \([0-9.]*\) .*/\1/p' "${KT_SOURCE_DIR:?}/CMakeLists.txt")

# Runs the program with no display at all; its status, output and errors go to $work.
run() {
    mkdir -p "$work/runtime" && chmod 700 "$work/runtime"
    set +e
    env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR="$work/runtime" \
        HOME="$work/home" XDG_DATA_HOME="$work/data" timeout 60 "$program" "$@" \
        >"$work/out" 2>"$work/err"
    echo $? >"$work/status"
    set -e
}

# Each case: the arguments, the status, a line that must be on standard output and one
# that must be on standard error (empty: that stream stays empty).
cases=(
    "--help|0|  --snapshot DIRECTORY  the scripted game headless, its pictures into DIRECTORY|"
    "-h|0|  KT_TAP=FILE           the sound recorded into FILE (.wav, .flac, .aiff, .ogg)|"
    "--version|0|kiv-tesmarok $version|"
    "--bogus|2||kiv-tesmarok: unknown option \"--bogus\""
    "--snapshot|2||kiv-tesmarok: --snapshot needs a value"
    "--2x|2||kiv-tesmarok: --2x goes with --snapshot"
    "|1||kiv-tesmarok: no display to open the window on (SDL found only its \"offscreen\" driver, which SDL_VIDEODRIVER=offscreen would choose)"
)
for case in "${cases[@]}"; do
    IFS='|' read -r args status out err <<<"$case"
    # shellcheck disable=SC2086
    run $args
    what="kiv-tesmarok $args"
    [ "$(cat "$work/status")" = "$status" ] || fail "$what: status $(cat "$work/status"), not $status"
    if [ -n "$out" ]; then grep -qxF -- "$out" "$work/out" || fail "$what: no line \"$out\" on standard output"
    else [ ! -s "$work/out" ] || fail "$what: wrote on standard output: $(head -2 "$work/out")"; fi
    if [ -n "$err" ]; then grep -qxF -- "$err" "$work/err" || fail "$what: standard error: $(cat "$work/err")"
    else [ ! -s "$work/err" ] || fail "$what: wrote on standard error: $(head -2 "$work/err")"; fi
    if [ "$status" = 2 ]; then grep -q '^usage: kiv-tesmarok' "$work/err" || fail "$what: no usage"; fi
    [ -z "$(find "$work/data" -name '*.ktreplay' 2>/dev/null)" ] || fail "$what: recorded a replay"
done
echo "desktop_command_line: ${#cases[@]} cases passed"
