#!/usr/bin/env bash
# desktop_locked.sh — another program keeps the data directory's lock for ever (a backup
# tool, a stuck process: `flock .lock sleep`): the game still goes past the notice and
# makes its score file, the title and one line on standard error say that the directory
# is locked, a changed zoom is still written, and Ctrl+Q quits at once.
set -euo pipefail
source "$(dirname "$0")/tools/desktop_scenario.sh"

keeper=""
trap 'kill $keeper 2>/dev/null; desktop_stop; rm -rf "$work"' EXIT

locked() {
    begin
    mkdir -p "$data"
    # --no-fork: the sleep itself keeps the lock, so that ending it ends the keeping.
    flock --no-fork "$data/.lock" sleep 600 >/dev/null 2>&1 &
    keeper=$!
    await 30 lock_kept || fatal "flock did not take the lock"
    start locked
    zoom=2
    click_away 256 150 shows_notice || fatal "the notice did not go at a click"
    await 30 eval 'check same_rows "$(shot)" 2 "$snap/8-wave.png" 1 318 342' ||
        fail "the game stood still after the notice (no buttons)"
    await 30 test -s "$data/KTscores" || fail "no score file was made"
    await 30 title_is "Kiv Tesmarok (the data directory is locked by another program)" ||
        fail "the title did not say that the directory is locked (it is '$(xdotool getwindowname "$window")')"
    type_key ctrl+1
    zoom=1
    expect_size 512x342
    expect_line "$data/Preferences" "Zoom=1" "the zoom was not written without the lock"
    type_key ctrl+q
    ends_after "Ctrl+Q with the lock kept by another program"
    local said
    said=$(grep -c "locked by another program" "$err" || true)
    [ "$said" = 1 ] || fail "the lock was said $said times on standard error (once expected): $(cat "$err")"
    end
}

# lock_kept: the lock file is locked by someone (here: flock's sleep).
lock_kept() { ! flock -n "$data/.lock" true; }

locked
