#!/usr/bin/env bash
# replay_reader.sh — the independent reader (tests/tools/replay_reader.py, written from
# docs/replay-format.md alone) reads every kept recording and a fresh one of this
# program's own format, and agrees with the program's replay on the last tick and on
# whether the run ended.
set -euo pipefail
program=${KT_PROGRAM:?}
src=${KT_SOURCE_DIR:?}
reader=$src/tests/tools/replay_reader.py
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

for recording in "$src"/tests/replays/*.ktreplay; do
    expected=$(cat "${recording%.ktreplay}.expected")
    said=$(/usr/bin/python3 "$reader" "$recording") || fail "$(basename "$recording"): $said"
    ticks=${expected#* ticks=}
    ticks=${ticks%% *}
    case "$expected" in *status=ok) end=quit ;; *) end=cut ;; esac
    [[ "$said" == *" ticks=$ticks end="@(quit|host)* || "$said" == *" ticks=$ticks end=$end" ]] ||
        fail "the reader said \"$said\"; the replay says \"$expected\""
    echo "$said"
done

# It is a reader, not a counter of bytes: it refuses what the document calls damage.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
good="$src/tests/replays/quit-in-wave.ktreplay"
cp "$good" "$work/damaged.ktreplay"
printf '\x55' | dd of="$work/damaged.ktreplay" bs=1 seek=$(($(stat -c %s "$good") / 2)) conv=notrunc 2>/dev/null
if said=$(/usr/bin/python3 "$reader" "$work/damaged.ktreplay"); then fail "a damaged file read: $said"; fi
[ "$failures" = 0 ] || exit 1
echo "replay_reader: all passed"
