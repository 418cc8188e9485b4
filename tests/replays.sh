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

# --every names pictures by the recorded tick; --at writes the one picture, which is the
# --every picture of that tick.
"$program" --replay "$src/tests/replays/quit-in-wave.ktreplay" --snapshot "$work/every" --every 10 >/dev/null
[ "$(cd "$work/every" && ls replay-*.png | tr '\n' ' ')" = "replay-0000600.png replay-0001200.png replay-end.png " ] ||
    fail "--every 10 wrote $(ls "$work/every")"
"$program" --replay "$src/tests/replays/quit-in-wave.ktreplay" --snapshot "$work/at" --at 20 >"$work/at.out"
[ "$(ls "$work/at")" = "replay-0001200.png" ] || fail "--at 20 wrote $(ls "$work/at")"
cmp -s "$work/at/replay-0001200.png" "$work/every/replay-0001200.png" || fail "--at 20 differs from --every's"
[ "$(tail -n 1 "$work/at.out")" = "$(cat "$src/tests/replays/quit-in-wave.expected")" ] ||
    fail "--at 20 said $(cat "$work/at.out")"

# A run killed after its twelfth block: what it has replays, and the replay says so.
"$program" --replay "$src/fuzz/corpus/replay/cut" --snapshot "$work/cut" >"$work/cut.out" ||
    fail "the cut-off run's replay failed"
grep -q '^replay: seconds=8.50 ticks=510 .* status=cut$' "$work/cut.out" ||
    fail "the cut-off run's replay said $(cat "$work/cut.out")"
[ -s "$work/cut/replay-end.png" ] || fail "the cut-off run has no end picture"

# A file cut or damaged inside a block plays every block before it, says once what it
# left out, and ends as a cut-off run.
good="$src/tests/replays/quit-in-wave.ktreplay"
size=$(stat -c %s "$good")
head -c $((size - 7)) "$good" >"$work/truncated.ktreplay"
cp "$good" "$work/damaged.ktreplay"
printf '\x55' | dd of="$work/damaged.ktreplay" bs=1 seek=$((size / 2)) conv=notrunc 2>/dev/null
for part in truncated damaged; do
    status=0
    "$program" --replay "$work/$part.ktreplay" --snapshot "$work/$part" >"$work/$part.out" 2>"$work/$part.err" || status=$?
    [ "$status" = 0 ] || fail "$part: exit status $status"
    [ "$(wc -l <"$work/$part.err")" = 1 ] &&
        grep -q "^kiv-tesmarok: \"$work/$part.ktreplay\": block [0-9]* .*bytes are left out, what comes before them plays$" "$work/$part.err" ||
        fail "$part: said $(cat "$work/$part.err")"
    grep -q '^replay: seconds=.* status=cut$' "$work/$part.out" || fail "$part: ended $(cat "$work/$part.out")"
    echo "$part: $(cat "$work/$part.err")"
done

# A recording of another program version says so and plays.
/usr/bin/python3 - "$good" "$work/other.ktreplay" <<'EOF'
import sys, zlib
data = bytearray(open(sys.argv[1], "rb").read())
at = data.index(b"kiv-tesmarok 1.0")
data[at + 13:at + 16] = b"0.9"
end = at + 16
data[end:end + 4] = zlib.crc32(bytes(data[:end])).to_bytes(4, "little")
open(sys.argv[2], "wb").write(data)
EOF
"$program" --replay "$work/other.ktreplay" --snapshot "$work/other" >"$work/other.out" 2>"$work/other.err"
[ "$(cat "$work/other.err")" = "kiv-tesmarok: \"$work/other.ktreplay\": recorded by kiv-tesmarok 0.9, this is $("$program" --version); a changed game may lose sync" ] ||
    fail "another version: said $(cat "$work/other.err")"
[ "$(tail -n 1 "$work/other.out")" = "$(cat "$src/tests/replays/quit-in-wave.expected")" ] ||
    fail "another version: $(cat "$work/other.out")"

# Files that are not recordings at all: one line, status 2, at once.
cp "$good" "$work/newer.ktreplay"
printf '\x09' | dd of="$work/newer.ktreplay" bs=1 seek=8 conv=notrunc 2>/dev/null
cp "$src/README.md" "$work/foreign.ktreplay"
mkdir "$work/directory.ktreplay"
truncate -s 2G "$work/sparse.ktreplay"
for bad in newer foreign missing directory sparse; do
    status=0
    "$program" --replay "$work/$bad.ktreplay" --snapshot "$work/$bad" >"$work/$bad.out" 2>"$work/$bad.err" || status=$?
    [ "$status" = 2 ] || fail "$bad: exit status $status, expected 2"
    [ "$(wc -l <"$work/$bad.err")" = 1 ] && grep -qF "kiv-tesmarok: \"$work/$bad.ktreplay\": " "$work/$bad.err" ||
        fail "$bad: said $(cat "$work/$bad.err")"
    [ ! -s "$work/$bad.out" ] || fail "$bad: wrote to standard output"
    echo "$bad: $(cat "$work/$bad.err")"
done
[ "$failures" = 0 ] || exit 1
echo "replays: all passed"
