#!/usr/bin/env bash
# snapshot_full_disk.sh — the snapshot runner when the disk takes no more (a file-size
# limit stands in for a full disk: its writes fail with EFBIG as a full disk's fail with
# ENOSPC): one line with the system's reason, a failure status, and no part of a picture
# left behind, neither the picture nor its temporary file.
set -euo pipefail
program=${KT_PROGRAM:?KT_PROGRAM must name the program}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir "$work/shots"
status=0
(
    ulimit -f 1 # 1 KiB: a picture of the notice screen is larger
    trap '' XFSZ
    exec env -u KT_NOPLAY -u KT_DEBUG -u KT_WAV KT_NOPLAY=1 "$program" --snapshot "$work/shots"
) >"$work/out" 2>"$work/err" || status=$?
[ "$status" != 0 ] || fail "the run ended with status 0 though nothing could be written"
grep -qx "kiv-tesmarok: cannot write $work/shots/[a-z0-9-]*\.png: File too large" "$work/err" ||
    fail "standard error: $(cat "$work/err")"
[ -z "$(find "$work/shots" -mindepth 1)" ] || fail "left behind: $(find "$work/shots" -mindepth 1 | tr '\n' ' ')"
echo "snapshot_full_disk: passed"
