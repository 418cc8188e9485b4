#!/usr/bin/env bash
# tests/package/arm64.sh DEB — the cross-built arm64 package: labelled arm64, the same
# files as the machine's own package, a stripped arm64 program, and that program, under
# qemu-user, drawing the golden pictures and replaying every kept game to its expected
# end. Run by ./kt test after ./kt package --arch arm64.
set -euo pipefail
deb=$(realpath "${1:?usage: arm64.sh DEB}")
here=$(realpath "$(dirname "$0")")
src=$(realpath "$here/../..")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

[ "$(dpkg-deb -f "$deb" Architecture)" = arm64 ] || fail "Architecture: $(dpkg-deb -f "$deb" Architecture)"
dpkg-deb -c "$deb" | awk '{print $1, $2, $6}' | diff -u "$here/files.txt" - ||
    fail "the arm64 package's files differ from tests/package/files.txt"
dpkg-deb -x "$deb" "$work/root"
program=$work/root/usr/games/kiv-tesmarok
file "$program" | grep -q 'ARM aarch64.*, stripped' || fail "the program: $(file "$program")"

replays=()
for kept in "$src"/tests/replays/*.ktreplay; do replays+=("$(basename "$kept" .ktreplay)"); done
KT_RUN_UNDER=qemu-aarch64-static "$here/runs.sh" "$work/runs" "$program" "${replays[@]}" ||
    fail "the arm64 program under qemu"
echo "arm64 package: all checks passed ($deb, ${#replays[@]} replays)"
