#!/usr/bin/env bash
# desktop_window.sh — the real desktop program under a window manager, without an audio
# device: the automatic click, fullscreen and back, Ctrl+1 remembered, closing the window;
# then a score file that cannot be read (a directory): its alert after the notice, the
# program going on, and nothing replacing the directory.
set -euo pipefail
source "$(dirname "$0")/tools/desktop_scenario.sh"

window_and_unreadable() {
    begin
    wm_start "$keep/openbox.log" || fatal "$desktop_error"
    start window SDL_AUDIODRIVER=no-such-driver KT_AUTOCLICK=2
    zoom=2
    await 30 grep -q '^audio engine: ' "$err" || fail "without an audio device there was no 'audio engine:' line"
    expect_size 1024x684
    local before after started
    started=$(now)
    before=$(shot)
    check same "$before" 2 "$snap/1-shareware.png" 1 || fail "the program did not start on the notice screen"
    after=$(shot_until 30 differs "$before")
    [ -n "$after" ] || fail "KT_AUTOCLICK=2 did not click the notice away"
    later "$(now)" "$(plus "$started" 1.5)" || fail "KT_AUTOCLICK=2 clicked before 2 s"
    xdotool windowactivate --sync "$window" 2>/dev/null || true
    type_key F11
    expect_size 1280x1024
    type_key F11
    expect_size 1024x684
    xdotool windowactivate --sync "$window" 2>/dev/null || true
    type_key ctrl+1
    expect_size 512x342
    expect_line "$data/Preferences" Zoom=1 "Ctrl+1 was not remembered"
    wmctrl -c 'Kiv Tesmarok'
    ends_after "closing the window"

    # A directory where the score file should be cannot be read: the file error's alert
    # comes after the notice, the program goes on, and nothing replaces the directory.
    rm -f "$data/KTscores"
    mkdir -p "$data/KTscores/inside"
    start unreadable
    zoom=1
    expect_size 512x342
    click_away 256 150 shows_notice || fatal "the notice did not go at a click"
    local alert
    alert=$(shot_until 30 looks read_alert 1 "$snap/d4-alert.png")
    [ -n "$alert" ] || fail "no 'Could not read file' alert after the notice (KTscores a directory)"
    cp "$alert" "$keep/unreadable-alert.png" 2>/dev/null || true
    running || fail "the program ended on a score file it could not read"
    [ -d "$data/KTscores/inside" ] || fail "the score file's directory was replaced"
    type_key ctrl+q
    ends_after "Ctrl+Q over the alert"
    [ -d "$data/KTscores/inside" ] || fail "the score file's directory was replaced"
    kill "$wm_pid"
    wait "$wm_pid" 2>/dev/null || true
    wm_pid=""
    end
}

window_and_unreadable
