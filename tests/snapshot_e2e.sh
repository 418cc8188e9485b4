#!/usr/bin/env bash
# The snapshot runner as a user runs it from the shell: the fourteen captures, --2x,
# the WAV recording, the diagnostic lines, KT_NOPLAY, the golden images, a second run
# that must give every byte again, and the runs that cannot write what they were asked to.
set -euo pipefail
source "$(dirname "$0")/tools/needs.sh"
needs pngcheck sox python3:PIL
program=${KT_PROGRAM:?}
src=${KT_SOURCE_DIR:?}
tools=$src/tests/tools
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
names="1-shareware 2-welcome 3-title 4-fireworks 5-instructions 6-high-scores 7-player-1
       8-wave 9-wave 10-wave d1-setup d2-setup-changed d3-name d4-alert"
clean_env() { env -u KT_NOPLAY -u KT_DEBUG -u KT_WAV -u KT_WAV_START "$@"; }

expect_fourteen() { # dir size
    local want got
    want=$(for n in $names; do echo "$n.png"; done | sort)
    got=$(ls "$1" | sort)
    [ "$want" = "$got" ] || fail "files in $1: $got"
    for n in $names; do pngcheck -q "$1/$n.png" >/dev/null || fail "pngcheck $1/$n.png"; done
    /usr/bin/python3 "$tools/png_check.py" "$2" "$1"/*.png || fail "image sizes in $1"
}

# Default run: fourteen PNGs, exit status 0, and the pictures of the golden set.
clean_env "$program" --snapshot "$work/plain/nested" || fail "exit status $?"
expect_fourteen "$work/plain/nested" 512x342
/usr/bin/python3 "$tools/golden.py" compare "$src/tests/golden" "$work/plain/nested" \
    "${KT_BINARY_DIR:-$work}/golden-diff" || fail "golden images differ"

# --2x before or after the directory.
clean_env "$program" --2x --snapshot "$work/x2a"
expect_fourteen "$work/x2a" 1024x684
clean_env "$program" --snapshot "$work/x2b" --2x
expect_fourteen "$work/x2b" 1024x684

# KT_WAV: 1,152,044 bytes, the header as tabled, sound during the title tune.
clean_env KT_WAV="$work/title.wav" KT_WAV_START=3 "$program" --snapshot "$work/wav"
[ "$(stat -c %s "$work/title.wav")" = 1152044 ] || fail "WAV size"
header=$(head -c 44 "$work/title.wav" | od -An -tx1 | tr -d ' \n')
[ "$header" = "524946462494110057415645666d7420100000000100010080bb000000770100020010006461746100941100" ] || fail "WAV header $header"
rms=$(sox "$work/title.wav" -n stat 2>&1 | awk '/RMS +amplitude/ {print $3}')
/usr/bin/python3 -c "import sys; sys.exit(0 if float('$rms') > 0.01 else 1)" || fail "title tune is silent (rms $rms)"
for start in 200 abc; do
    clean_env KT_WAV="$work/late.wav" KT_WAV_START=$start "$program" --snapshot "$work/late" 2>"$work/late.err"
    [ ! -e "$work/late.wav" ] || fail "KT_WAV_START=$start wrote a file"
    grep -q "^kiv-tesmarok: KT_WAV_START: \"$start\" is not a number of seconds" "$work/late.err" ||
        fail "KT_WAV_START=$start said $(cat "$work/late.err")"
done

# KT_DEBUG: 240 state lines at 0.0, 0.25, ... with increasing times, and the probe lines.
# Run twice, with a recording, the game plays the same: every picture, sample and line.
debug_run() { # name
    clean_env KT_DEBUG=1 KT_WAV="$work/$1.wav" KT_WAV_START=40 "$program" --snapshot "$work/$1" \
        2>"$work/$1.txt"
}
debug_run debug
debug_run debug-again
diff -r "$work/debug" "$work/debug-again" >&2 || fail "a second run drew other pictures"
cmp "$work/debug.wav" "$work/debug-again.wav" || fail "a second run recorded other sound"
cmp "$work/debug.txt" "$work/debug-again.txt" || fail "a second run wrote other debug lines"
/usr/bin/python3 - "$work/debug.txt" <<'PY' || fail "KT_DEBUG lines"
import re, sys
lines = open(sys.argv[1]).read().splitlines()
state = re.compile(r"t=(\S+) clock=-?\d+ bursts=-?\d+ wave=-?\d+ tune=-?\d+ at=-?\d+ "
                   r"playing=(true|false) dur=-?\d+ r0=-?\d+ vol=-?\d+ icbms=-?\d+/-?\d+ "
                   r"cities=-?\d+ score=-?\d+$")
audio = re.compile(r"AUDIO t=\S+ min=\S+ max=\S+ rms=\S+$")
times = [float(m.group(1)) for m in map(state.match, lines) if m]
probes = [l for l in lines if audio.match(l)]
assert len(times) == 240, len(times)
assert all(a < b for a, b in zip(times, times[1:])), "times not increasing"
assert abs(times[0] - 1 / 600) < 1e-12 and lines[0].startswith("t=0.0016666666666666668 "), lines[0]
assert probes, "no probe lines"
assert len(times) + len(probes) == len(lines), [l for l in lines if not state.match(l) and not audio.match(l)]
PY

# KT_NOPLAY: still fourteen files; the wave scenes show no game under way.
clean_env KT_NOPLAY=1 "$program" --snapshot "$work/noplay"
expect_fourteen "$work/noplay" 512x342
for n in 8-wave 9-wave 10-wave; do
    ! cmp -s "$work/noplay/$n.png" "$work/plain/nested/$n.png" || fail "$n shows the game under KT_NOPLAY"
done
# Nothing it can write to (as root, too): one line naming the file and why, status 1.
touch "$work/afile"
unwritable=(
    "--snapshot|$work/afile/sub|$work/afile/sub: Not a directory"
    "--snapshot|$work/afile|$work/afile: Not a directory"
    "--snapshot|/proc/kt-nope|/proc/kt-nope: No such file or directory"
    "--replay $src/tests/replays/quit-in-wave.ktreplay --snapshot|$work/afile/x|$work/afile/x: Not a directory"
    "KT_WAV|$work/afile/title.wav|$work/afile/title.wav: Not a directory"
)
for case in "${unwritable[@]}"; do
    IFS='|' read -r how where why <<<"$case"
    if [ "$how" = KT_WAV ]; then
        clean_env KT_WAV="$where" KT_WAV_START=3 "$program" --snapshot "$work/wav-fails" 2>"$work/err" && status=0 || status=$?
    else
        # shellcheck disable=SC2086
        clean_env "$program" $how "$where" >/dev/null 2>"$work/err" && status=0 || status=$?
    fi
    [ "$status" = 1 ] || fail "$how $where: exit status $status, not 1"
    [ "$(cat "$work/err")" = "kiv-tesmarok: cannot write $why" ] || fail "$how $where: $(cat "$work/err")"
done
echo "snapshot runner: all checks passed"
