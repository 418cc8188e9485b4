#!/usr/bin/env bash
# desktop_scores.sh — the real desktop program at a remembered zoom of 1 with a score file
# written beforehand: the three stored high scores shown in their time, and a program
# that waits on the notice screen without spinning (the idle figure itself is
# ./kt bench's, bench/idle.py).
set -euo pipefail
source "$(dirname "$0")/tools/desktop_scenario.sh"

stored_scores() {
    begin
    mkdir -p "$data"
    echo Zoom=1 >"$data/Preferences"
    check scores "$data/KTscores"
    start scores
    zoom=1
    expect_size 512x342
    point_to 256 150
    await 30 eval 'check same "$(shot)" 1 "$snap/1-shareware.png" 1' || fail "no notice screen"
    # Idle: the notice screen with a still mouse (and no captures, which encode PNGs).
    # The figure is printed for ./kt bench, which judges it; this test only catches a
    # program that spins (a quarter of a core), which no load on the machine can cause.
    local ticks0 ticks percent limit=25
    ticks0=$(cpu_ticks)
    sleep 10 # the window of the measurement
    ticks=$(($(cpu_ticks) - ticks0))
    percent=$(awk -v t="$ticks" -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.1f", 100 * t / hz / 10 }')
    echo "desktop_e2e: idle on the notice screen: $percent% of one core over 10 s"
    if ! sanitized && ! awk -v p="$percent" -v l="$limit" 'BEGIN { exit !(p < l) }'; then
        fail "the program spins on the notice screen: $percent% of a core (under $limit% expected)"
    fi

    click_at 256 150
    local clicked scores_seen
    clicked=$(now)
    scores_seen=$(shot_until 45 looks high_score_lines 1 "$snap/6-high-scores.png" 3)
    if [ -n "$scores_seen" ]; then
        cp "$scores_seen" "$keep/high-scores.png"
        later "$(now)" "$(plus "$clicked" 20)" || fail "the high scores came before 20 s after the click"
    else
        fail "no screenshot within 45 s of the click shows the three stored high scores"
    fi
    type_key q
    ends_after "key q at zoom 1"
    end
}

stored_scores
