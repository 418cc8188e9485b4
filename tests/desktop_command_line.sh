#!/usr/bin/env bash
# desktop_command_line.sh — the desktop program's command line as a user meets it without
# a display, in GNU's forms: --help and --version answer on standard output with status
# 0, and with status 1 and one line when standard output cannot be written; a bad option
# says so in one line and a pointer to --help on standard error, status 2; "--opt=value"
# reads as "--opt value"; a recording named on its own is replayed as --replay's is; the
# combinations that would leave an option unused are refused; a file name is quoted and
# a file that cannot be opened gives the system's reason; and the game itself says in one
# line that there is no display (with XDG_RUNTIME_DIR unset too, no line of a library
# before it) and ends with status 1 instead of running unseen; none of them records a
# replay.
set -euo pipefail
program=${KT_PROGRAM:?KT_PROGRAM must name the program}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
version=$(sed -n 's/^project(KivTesmarok VERSION \([0-9.]*\) .*/\1/p' "${KT_SOURCE_DIR:?}/CMakeLists.txt")
kept=$KT_SOURCE_DIR/tests/replays/quit-in-wave
try="Try 'kiv-tesmarok --help' for more information."

# Runs the program with no display at all (HOW: "full" sends standard output to
# /dev/full, "noruntime" leaves XDG_RUNTIME_DIR unset); its status, output and errors go
# to $work.
run() { # HOW ARGS...
    local how=$1 out=$work/out runtime=(XDG_RUNTIME_DIR="$work/runtime")
    shift
    mkdir -p "$work/runtime" && chmod 700 "$work/runtime"
    [ "$how" != full ] || out=/dev/full
    [ "$how" != noruntime ] || runtime=(-u XDG_RUNTIME_DIR)
    : >"$work/out"
    set +e
    env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "${runtime[@]}" \
        HOME="$work/home" XDG_DATA_HOME="$work/data" timeout 60 "$program" "$@" \
        >"$out" 2>"$work/err"
    echo $? >"$work/status"
    set -e
}

# Each case: the arguments (@KEPT@ a kept recording, @WORK@ a scratch directory, @NL@ a
# line break), the status, a line that must be on standard output and the whole of
# standard error (empty: that stream stays empty; @TRY@: a line break and the pointer to
# --help), and how it runs (see run).
cases=(
    "--help|0|  --snapshot DIRECTORY  the scripted game headless, its pictures into DIRECTORY||"
    "-h|0|  KT_TAP=FILE           the sound recorded into FILE (.wav, .flac, .aiff, .ogg)||"
    "--version|0|kiv-tesmarok $version||"
    "--help|1||kiv-tesmarok: cannot write standard output: No space left on device|full"
    "--version|1||kiv-tesmarok: cannot write standard output: No space left on device|full"
    "--replay @KEPT@.ktreplay --snapshot @WORK@/full|1||kiv-tesmarok: cannot write standard output: No space left on device|full"
    "--bogus|2||kiv-tesmarok: unknown option \"--bogus\"@TRY@|"
    "--bogus=1|2||kiv-tesmarok: unknown option \"--bogus\"@TRY@|"
    "--snapshot|2||kiv-tesmarok: --snapshot needs a value@TRY@|"
    "--2x|2||kiv-tesmarok: --2x goes with --snapshot@TRY@|"
    "--2x=yes --snapshot @WORK@/x|2||kiv-tesmarok: --2x takes no value@TRY@|"
    "--replay=@KEPT@.ktreplay --snapshot=@WORK@/equals --at=21|0|replay: seconds=21.12 ticks=1267 score1=425 score2=0 wave=1 status=ok||"
    "@KEPT@.ktreplay --snapshot @WORK@/named|0|$(cat "$kept.expected")||"
    "@KEPT@.ktreplay @KEPT@.ktreplay|2||kiv-tesmarok: one recording at a time, not also \"@KEPT@.ktreplay\"@TRY@|"
    "--replay @KEPT@.ktreplay --snapshot @WORK@/from --from 3|2||kiv-tesmarok: --from goes with --replay in the window, not --snapshot@TRY@|"
    "--replay @KEPT@.ktreplay --snapshot @WORK@/both --every 1 --at 3|2||kiv-tesmarok: --every and --at exclude each other@TRY@|"
    "--replay @KEPT@.ktreplay --snapshot @WORK@/late --at 60|1|$(cat "$kept.expected")|kiv-tesmarok: \"@KEPT@.ktreplay\": --at is past the recording's end (tick 3600 of 1267)|"
    "no@NL@such.ktreplay|2||kiv-tesmarok: \"no?such.ktreplay\": cannot be opened: No such file or directory|"
    "-- --no-such.ktreplay|2||kiv-tesmarok: \"--no-such.ktreplay\": cannot be opened: No such file or directory|"
    "|1||kiv-tesmarok: no display to open the window on (SDL found only its \"offscreen\" driver, which SDL_VIDEODRIVER=offscreen would choose)|"
    "|1||kiv-tesmarok: no display to open the window on (SDL found only its \"offscreen\" driver, which SDL_VIDEODRIVER=offscreen would choose)|noruntime"
)
for case in "${cases[@]}"; do
    IFS='|' read -r args status out err how <<<"$case"
    args=${args//@KEPT@/$kept} args=${args//@WORK@/$work}
    err=${err//@KEPT@/$kept} err=${err//@TRY@/$'\n'$try}
    # shellcheck disable=SC2206
    words=($args)
    words=("${words[@]//@NL@/$'\n'}")
    run "$how" "${words[@]}"
    what="kiv-tesmarok $args${how:+ ($how)}"
    [ "$(cat "$work/status")" = "$status" ] || fail "$what: status $(cat "$work/status"), not $status: $(cat "$work/err")"
    if [ -n "$out" ]; then grep -qxF -- "$out" "$work/out" || fail "$what: no line \"$out\" on standard output"
    else [ ! -s "$work/out" ] || fail "$what: wrote on standard output: $(head -2 "$work/out")"; fi
    [ "$(cat "$work/err")" = "$err" ] || fail "$what: standard error: $(cat "$work/err")"
    [ -z "$(find "$work/data" -name '*.ktreplay' 2>/dev/null)" ] || fail "$what: recorded a replay"
done
echo "desktop_command_line: ${#cases[@]} cases passed"
