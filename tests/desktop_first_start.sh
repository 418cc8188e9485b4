#!/usr/bin/env bash
# desktop_first_start.sh — the real desktop program's first start under Xvfb: the window's
# size, icon and remembered zoom, the notice screen as the snapshot runner shows it, the
# About box over it, the drawn cross in the captures (and gone when the mouse leaves), the
# captures' rhythm of 3 s, the title, a wave with its sound, the volume and sound keys, a
# paused picture that stands still, and quitting by key with the score file written.
set -euo pipefail
source "$(dirname "$0")/tools/desktop_scenario.sh"

first_start() {
    begin
    local captures="$keep/captures"
    mkdir -p "$captures"
    start first-start KT_CAPTURE="$captures"
    zoom=2
    expect_size 1024x684
    # The window's icon (_NET_WM_ICON: width, height, then one ARGB value a pixel) is
    # the 64-pixel icon of the package.
    xprop -id "$window" -notype 32c _NET_WM_ICON | tr -d ',' | cut -d= -f2 >"$keep/icon.txt"
    check window_icon "$keep/icon.txt" "$KT_BINARY_DIR/icons/64.png" || fail "the window's icon is not the 64-pixel icon"
    expect_line "$data/Preferences" Zoom=2 "zoom 2 was not remembered"

    # The About box over the still notice screen; the click that closes it stays with
    # the box, so the notice is still there for the captures after it.
    point_to 256 150
    local notice capture
    notice=$(shot)
    check same "$notice" 2 "$snap/1-shareware.png" 1 || fail "the notice screen differs from the snapshot's"
    type_key F1
    [ -n "$(capture_showing about_over 2 "$notice" 2 256 150)" ] ||
        fail "no capture is the notice with the About box and the cross"
    xdotool click 1
    capture=$(capture_showing same_with_cross 2 "$snap/1-shareware.png" 1 256 150)
    [ -n "$capture" ] || fail "after a click on the About box, no capture is the notice with the cross at (256, 150)"
    [ -z "$capture" ] || check size "$capture" 1024 684 || fail "the capture is not 1024 x 684"
    # The mouse leaves the window: the drawn cursor goes with it.
    xdotool mousemove 1279 1023
    [ -n "$(capture_showing same 2 "$snap/1-shareware.png" 1)" ] ||
        fail "no capture after the mouse left the window is without a cursor"

    # Clicked right after a capture, so that the captures fall about 3 k - 0.1 s after
    # the click. The About box opened meanwhile pauses nothing: the game goes on beneath
    # it; Esc closes it before the title.
    click_at 256 150
    local clicked first
    clicked=$(now)
    await 30 has_size "$data/KTscores" 260 || fail "the first start made no 260-byte score file in $data"
    type_key F1
    # shellcheck disable=SC2034 # read in await's eval
    first=$(shot)
    await 30 eval 'differs "$first" "$(shot)"' || fail "the game stood still under the About box"
    type_key Escape

    # The title stands still from about 10.4 to 14.4 s after the click (the snapshot
    # runner shot it 12 s after its click).
    local title_seen title_captured=""
    title_seen=$(shots_until "$(plus "$clicked" 16)" | first_looking same 2 "$snap/3-title.png" 1) || true
    [ -n "$title_seen" ] || fail "no screenshot within 16 s of the click shows the title"
    # The captures of those seconds show it too, with the cross drawn where the mouse
    # rests and no About box.
    next_capture "$captures" >/dev/null
    for capture in "$captures"/app*.png; do
        check same_with_cross "$capture" 2 "$snap/3-title.png" 1 256 150 && title_captured=$capture
    done
    [ -n "$title_captured" ] || fail "no capture shows the title with the cross at (256, 150)"
    # Whatever was open, the captures kept their rhythm of 3 s (a second either way for a
    # loaded machine; a capture missed or doubled is 3 s off).
    # shellcheck disable=SC2012
    ls --full-time --time-style=+%s.%N "$captures"/app*.png | awk '{ print $6 }' | sort -n >"$dir/times"
    awk 'NR > 1 && ($1 - last < 1 || $1 - last > 5) { bad = 1; print "  " NR ": " $1 - last " s" }
         { last = $1 } END { exit bad }' "$dir/times" >&2 || fail "the captures were not 3 s apart"

    click_at 196 329 # "1 Player"
    point_to 380 180
    local wave
    wave=$(shot_until 30 wave_on) || true
    wave_on_check "$wave"
    sound_and_keys
    # Paused, the picture stands still: a capture is exactly the screenshots taken before
    # and after it (a capture's 3 s apart), with the cross drawn at the pinned mouse. The
    # game thread takes the key in its own time, so on a loaded machine the first
    # screenshot may still show the moving wave: then the next capture is tried.
    type_key space
    local paused="" why=""
    await 60 paused_capture ||
        fail "paused, no capture was the screenshots before and after it with the cross at (380, 180): $why"
    type_key space
    await 30 eval 'differs "$paused" "$(shot)"' || fail "the picture stood still after the pause"

    type_key q
    ends_after "key q"
    has_size "$data/KTscores" 260 || fail "the score file is not 260 bytes after the run"
    has_line "$data/Preferences" SpeakerVolume=5 || fail "quitting did not restore the speaker volume"
    end
}

# paused_capture: the screenshots before and after the next capture are the same, and
# the capture is that picture with the cross at (380, 180); `paused` is that picture.
paused_capture() {
    local before capture
    before=$(shot)
    capture=$(next_capture "$captures")
    paused=$(shot)
    if ! cmp -s "$before" "$paused"; then
        why="the picture moved across $(basename "$capture")"
        return 1
    fi
    check same_with_cross "$capture" 2 "$paused" 2 380 180 || { why="$(basename "$capture") differs"; return 1; }
}

# Sound during the wave; "7" sets the volume (the host stores it), "s" turns the sound
# off and on again.
sound_and_keys() {
    await 30 loud || fail "the wave is silent"
    local rms
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    type_key 7
    expect_line "$data/Preferences" SpeakerVolume=7 "key 7 did not set the speaker volume to 7"
    type_key s
    await 30 quiet || fail "key s did not silence the sound"
    rms=$(rms_of_next 1)
    awk -v r="$rms" 'BEGIN { exit !(r < 0.0001) }' || fail "key s did not keep the sound off (RMS $rms)"
    type_key s
}

first_start
