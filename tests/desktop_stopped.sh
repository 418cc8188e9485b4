#!/usr/bin/env bash
# desktop_stopped.sh — the whole desktop process stopped for 20 s in the middle of a wave,
# with an interceptor on its way; then it goes on, draws, answers the mouse and quits.
set -euo pipefail
source "$(dirname "$0")/tools/desktop_scenario.sh"

stopped() {
    begin
    start stopped
    zoom=2
    expect_size 1024x684
    click_away 256 150 shows_notice || fatal "the notice did not go at a click"
    await 30 eval 'check same_rows "$(shot)" 2 "$snap/8-wave.png" 1 318 342' || fail "no buttons after the notice"
    click_at 196 329 # "1 Player"
    local wave before after
    wave=$(shot_until 30 wave_on) || true
    wave_on_check "$wave"
    await 30 fire_once || fail "a click in the wave fired no interceptor"
    kill -STOP "$program_pid"
    await 30 all_stopped || fatal "the process did not stop"
    before=$(stat -c %s "$SDL_DISKAUDIOFILE")
    sleep 20 # the stop itself
    [ "$(stat -c %s "$SDL_DISKAUDIOFILE")" = "$before" ] || fail "the process was not stopped"
    kill -CONT "$program_pid"
    running || fatal "the program did not survive the stop"
    # shellcheck disable=SC2034 # read in await's eval
    after=$(shot)
    await 30 eval 'differs "$after" "$(shot)"' || fail "the picture stood still after the stop"
    # The catching up may have ended the wave (the next one brings interceptors) or the
    # game (a click on "1 Player" starts another; during a wave the game ignores it).
    if ! await 30 fire_once; then
        click_at 196 329
        await 60 fire_once || fail "after the stop, no click fired an interceptor"
    fi
    type_key q
    ends_after "key q after the stop"
    end
}

# all_stopped: every thread of the program has stopped (a stop reaches each in its own
# time, and a thread in the middle of a write finishes it first).
all_stopped() {
    local task
    for task in /proc/"$program_pid"/task/*/stat; do
        [ "$(sed 's/.*) //' "$task" | cut -d' ' -f1)" = T ] || return 1
    done
}

# fire_once: a click at (250, 120) takes an interceptor off the centre base's stack
# within 5 s (false when the stack is empty, the wave is not on, or nothing answered).
fire_once() {
    local picture before
    picture=$(shot)
    before=$(centre_stack "$picture")
    [ "$before" -gt 0 ] || return 1
    click_at 250 120
    await 5 eval '[ "$(centre_stack "$(shot)")" -lt "$before" ]'
}

stopped
