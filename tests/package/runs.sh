#!/usr/bin/env bash
# tests/package/runs.sh WORK PROGRAM REPLAY... — a packaged program, run from WORK with a
# bare environment: its snapshot run draws the golden pictures, and each named kept replay
# (tests/replays/REPLAY.ktreplay) ends with its expected closing line and picture.
# KT_RUN_UNDER names an emulator to run the program under (qemu-aarch64-static).
set -euo pipefail
work=${1:?usage: runs.sh WORK PROGRAM REPLAY...}
program=${2:?usage: runs.sh WORK PROGRAM REPLAY...}
shift 2
src=$(realpath "$(dirname "$0")/../..")
mkdir -p "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }
run() { (cd "$work" && env -i PATH=/usr/bin:/bin HOME="$work" ${KT_RUN_UNDER:+"$KT_RUN_UNDER"} "$program" "$@"); }

run --snapshot "$work/shots" || fail "the snapshot run's exit status $?"
/usr/bin/python3 "$src/tests/tools/golden.py" compare "$src/tests/golden" "$work/shots" \
    "$work/golden-diff" || fail "the pictures differ from tests/golden (see $work/golden-diff)"
for name in "$@"; do
    kept=$src/tests/replays/$name
    line=$(run --replay "$kept.ktreplay" --snapshot "$work/$name" | tail -n 1) ||
        fail "the replay of $name: exit status $?"
    [ "$line" = "$(cat "$kept.expected")" ] || fail "the replay of $name: $line"
    cmp -s "$work/$name/replay-end.png" "$kept.end.png" || fail "the replay of $name ends elsewhere"
done
