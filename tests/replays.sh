#!/usr/bin/env bash
# replays.sh — the kept recordings of real desktop games (tests/replays/) replayed
# headless: each must give its expected closing line and end picture, and its F12 marks
# the desktop's own screenshots, byte for byte. Then a run cut off by a kill (status=cut),
# and files that are not good recordings: one line naming the file, and status 2.
set -euo pipefail
program=${KT_PROGRAM:?}
src=${KT_SOURCE_DIR:?}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

for recording in "$src"/tests/replays/*.ktreplay; do
    name=$(basename "$recording" .ktreplay)
    kept=${recording%.ktreplay}
    status=0
    "$program" --replay "$recording" --snapshot "$work/$name" >"$work/$name.out" || status=$?
    [ "$status" = 0 ] || fail "$name: exit status $status"
    line=$(tail -n 1 "$work/$name.out")
    [ "$line" = "$(cat "$kept.expected")" ] || fail "$name: \"$line\", expected \"$(cat "$kept.expected")\""
    cmp -s "$work/$name/replay-end.png" "$kept.end.png" || fail "$name: the end picture differs"
    for shot in "$kept".desktop-*.png; do
        [ -e "$shot" ] || continue
        [ -d "$work/$name-2x" ] || "$program" --replay "$recording" --snapshot "$work/$name-2x" --2x >/dev/null
        number=${shot##*desktop-}
        cmp -s "$work/$name-2x/shot-$number" "$shot" || fail "$name: shot-$number is not the desktop's screenshot"
    done
    echo "$name: $line"
done

# --every names pictures by the recorded second.
"$program" --replay "$src/tests/replays/quit-in-wave.ktreplay" --snapshot "$work/every" --every 10 >/dev/null
[ "$(cd "$work/every" && ls replay-*.png | tr '\n' ' ')" = "replay-0010.png replay-0020.png replay-end.png " ] ||
    fail "--every 10 wrote $(ls "$work/every")"

# A run killed after its twelfth block: what it has replays, and the replay says so.
"$program" --replay "$src/fuzz/corpus/replay/cut" --snapshot "$work/cut" >"$work/cut.out" ||
    fail "the cut-off run's replay failed"
grep -q '^replay: seconds=8.50 ticks=510 .* status=cut$' "$work/cut.out" ||
    fail "the cut-off run's replay said $(cat "$work/cut.out")"
[ -s "$work/cut/replay-end.png" ] || fail "the cut-off run has no end picture"

# Files that are not good recordings.
good="$src/tests/replays/quit-in-wave.ktreplay"
size=$(stat -c %s "$good")
head -c $((size - 7)) "$good" >"$work/truncated.ktreplay"
cp "$good" "$work/damaged.ktreplay"
printf '\x55' | dd of="$work/damaged.ktreplay" bs=1 seek=$((size / 2)) conv=notrunc 2>/dev/null
cp "$good" "$work/newer.ktreplay"
printf '\x09' | dd of="$work/newer.ktreplay" bs=1 seek=8 conv=notrunc 2>/dev/null
cp "$src/README.md" "$work/foreign.ktreplay"
for bad in truncated damaged newer foreign missing; do
    status=0
    "$program" --replay "$work/$bad.ktreplay" --snapshot "$work/$bad" >"$work/$bad.out" 2>"$work/$bad.err" || status=$?
    [ "$status" = 2 ] || fail "$bad: exit status $status, expected 2"
    [ "$(wc -l <"$work/$bad.err")" = 1 ] && grep -q "^kiv-tesmarok: $work/$bad.ktreplay: " "$work/$bad.err" ||
        fail "$bad: said $(cat "$work/$bad.err")"
    [ ! -s "$work/$bad.out" ] || fail "$bad: wrote to standard output"
    echo "$bad: $(cat "$work/$bad.err")"
done
[ "$failures" = 0 ] || exit 1
echo "replays: all passed"
