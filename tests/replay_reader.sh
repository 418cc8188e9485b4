#!/usr/bin/env bash
# replay_reader.sh — the independent reader (tests/tools/replay_reader.py, written from
# docs/replay-format.md alone) reads every kept recording and a fresh one that the
# program records here (the desktop game without a display, SDL's offscreen driver, a
# click, then the quit that SIGTERM asks for), and agrees with the program's replay on
# the last tick and on whether the run ended.
set -euo pipefail
program=${KT_PROGRAM:?}
src=${KT_SOURCE_DIR:?}
reader=$src/tests/tools/replay_reader.py
work=$(mktemp -d)
recorder=""
trap '[ -z "$recorder" ] || kill "$recorder" 2>/dev/null; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# agrees RECORDING EXPECTED: the reader reads the recording (what it says in `said`), and
# its last tick and end are those of the program's closing line EXPECTED.
agrees() {
    local ticks end
    said=$(/usr/bin/python3 "$reader" "$1") || { fail "$(basename "$1"): $said"; return; }
    ticks=${2#* ticks=}
    ticks=${ticks%% *}
    case "$2" in *status=ok) end="quit" ;; *) end="cut" ;; esac
    [[ "$said" == *" ticks=$ticks end="@(quit|host)* || "$said" == *" ticks=$ticks end=$end" ]] ||
        fail "the reader said \"$said\"; the replay says \"$2\""
    echo "$said"
}

# The format-2 twins of the format-1 games carry the checks that make a changed game's
# replay say "desync".
for recording in "$src"/tests/replays/*.ktreplay; do
    agrees "$recording" "$(cat "${recording%.ktreplay}.expected")"
    [[ "$recording" != *-format2.ktreplay || "$said" == *" format=2 "*" checks="[1-9]* ]] ||
        fail "$(basename "$recording") holds no checks of format 2: $said"
done

# A fresh recording of this program's own format: recorded until it holds a few checks,
# then quit; it must end with the host's end, and hold checks and the click's pointer.
fresh=$work/fresh.ktreplay
checks() { /usr/bin/python3 "$reader" "$fresh" 2>/dev/null | sed -n 's/.* checks=\([0-9]*\) .*/\1/p'; }
has_checks() { [ "$(checks)" -ge 3 ] 2>/dev/null; }
HOME=$work XDG_DATA_HOME=$work/data SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy KT_AUTOCLICK=1 \
    "$program" --record "$fresh" >"$work/fresh.out" 2>"$work/fresh.err" &
recorder=$!
for _ in $(seq 600); do # a minute at most: only a hang misses it
    has_checks || ! kill -0 "$recorder" 2>/dev/null && break
    sleep 0.1
done
kill -TERM "$recorder" 2>/dev/null || true
status=0
wait "$recorder" || status=$?
recorder=""
if [ "$status" != 0 ] || [ ! -s "$fresh" ]; then
    fail "the program recorded nothing (status $status): $(cat "$work/fresh.err")"
else
    replayed=$("$program" --replay "$fresh" --snapshot "$work/fresh" | tail -n 1)
    agrees "$fresh" "$replayed"
    [[ "$said" == *" format=2 "*" checks="[1-9]*" pointers="[1-9]*" end=host" ]] ||
        fail "the fresh recording is not of the program's format with checks, a pointer and the host's end: $said"
    [[ "$replayed" == *" status=ok" ]] || fail "the fresh recording replayed as \"$replayed\""
fi

# It is a reader, not a counter of bytes: it refuses what the document calls damage.
good="$src/tests/replays/quit-in-wave.ktreplay"
cp "$good" "$work/damaged.ktreplay"
printf '\x55' | dd of="$work/damaged.ktreplay" bs=1 seek=$(($(stat -c %s "$good") / 2)) conv=notrunc 2>/dev/null
if said=$(/usr/bin/python3 "$reader" "$work/damaged.ktreplay"); then fail "a damaged file read: $said"; fi
[ "$failures" = 0 ] || exit 1
echo "replay_reader: all passed"
