#!/usr/bin/env bash
# snapshot.sh BUILD — the Windows program under Wine, headless: --snapshot gives the
# fourteen golden pictures byte for byte, and every kept recording (tests/replays/)
# replays to its closing line and end picture, its F12 marks to the desktop's own
# screenshots: the same game as on Linux, bit for bit. --help and --version answer on
# standard output.
set -euo pipefail
source "$(dirname "$0")/wine.sh" "$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "windows snapshot: $*" >&2; failures=$((failures + 1)); }

[ "$(wine_program --version)" = "kiv-tesmarok $version" ] || fail "--version said $(wine_program --version)"
wine_program --help | grep -q -- '--snapshot DIR' || fail "--help does not list --snapshot"

wine_program --snapshot "$work/golden" || fail "--snapshot: exit status $?"
for golden in "$source_dir"/tests/golden/*.png; do
    cmp -s "$golden" "$work/golden/$(basename "$golden")" || fail "$(basename "$golden") differs from the golden picture"
done
[ "$(ls "$work/golden" | wc -l)" = 14 ] || fail "--snapshot wrote $(ls "$work/golden" | tr '\n' ' ')"

for recording in "$source_dir"/tests/replays/*.ktreplay; do
    name=$(basename "$recording" .ktreplay)
    kept=${recording%.ktreplay}
    status=0
    wine_program --replay "$recording" --snapshot "$work/$name" >"$work/$name.out" || status=$?
    [ "$status" = 0 ] || fail "$name: exit status $status"
    line=$(tail -n 1 "$work/$name.out")
    [ "$line" = "$(cat "$kept.expected")" ] || fail "$name: \"$line\", expected \"$(cat "$kept.expected")\""
    cmp -s "$work/$name/replay-end.png" "$kept.end.png" || fail "$name: the end picture differs"
    for shot in "$kept".desktop-*.png; do
        [ -e "$shot" ] || continue
        [ -d "$work/$name-2x" ] || wine_program --replay "$recording" --snapshot "$work/$name-2x" --2x >/dev/null
        number=${shot##*desktop-}
        cmp -s "$work/$name-2x/shot-$number" "$shot" || fail "$name: shot-$number is not the desktop's screenshot"
    done
    echo "windows snapshot: $name: $line"
done
[ "$failures" = 0 ] || exit 1
echo "windows snapshot: all passed"
