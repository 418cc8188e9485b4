#!/usr/bin/env bash
# record_replays.sh — records the kept regression games by playing the real desktop
# program on a virtual X server (Xvfb) with xdotool, and writes each one's expected
# closing line and end picture beside it:
#
#   tools/record_replays.sh build/release/app/kiv-tesmarok tests/replays [NAME...]
#
# two-players: both players play their first wave, then quit ("q").
# setup-level3: Setup sets player 1's starting level to 3, one player plays, then quit.
# quit-in-wave: one player, quit in the middle of the first wave.
# ten-minutes: one-player games, one after another, for about ten minutes (the figures of
# size and replay speed are measured on it).
# aim-and-close: one player aims between shots (pointer marks), takes a screenshot, and
# ends the run with Ctrl+Q (the host's end).
# The program records format 2, whose checks make a replay of a changed game say
# "desync". The first four games are kept twice: as NAME.ktreplay, recorded in format 1
# (which the program no longer writes: kept as they are, the proof that format 1 still
# plays), and as NAME-format2.ktreplay, which this script writes. Mouse positions are
# screen points; the window opens at twice the size. Beside each recording STEM.ktreplay:
# STEM.expected (the replay's closing line), STEM.end.png (its end picture) and
# STEM.desktop-NNN.png (the desktop's F12 screenshots, at twice the size).
set -euo pipefail
program=$(realpath "${1:?usage: record_replays.sh PROGRAM DIR [NAME...]}")
out=$(realpath -m "${2:?usage: record_replays.sh PROGRAM DIR [NAME...]}")
shift 2
names=("$@")
[ ${#names[@]} -gt 0 ] || names=(two-players setup-level3 quit-in-wave aim-and-close)
mkdir -p "$out"
source "$(dirname "$0")/../tests/tools/desktop.sh"
source "$(dirname "$0")/../tests/tools/needs.sh"
needs Xvfb xdotool
KT_PROGRAM=$program
work=$(mktemp -d)
trap 'desktop_stop; rm -rf "$work"' EXIT
x_start "$work" || { echo "record_replays: $desktop_error" >&2; exit 1; }
home_in "$work/home"
export SDL_AUDIODRIVER=dummy
# Fires at a row of points across the aiming band, one every `pause` seconds.
volley() { # count pause
    local i
    for ((i = 0; i < $1; i++)); do
        click_at $((40 + (i * 97) % 440)) $((90 + (i * 53) % 140))
        sleep "$2"
    done
}
# The game's buttons in the strip below the playfield.
setup=(56 329) one=(216 329) two=(296 329)

# The file stem of a game's recording: the games kept also in format 1 get a suffix.
stem() { # name
    case $1 in
    aim-and-close) echo "$1" ;;
    *) echo "$1-format2" ;;
    esac
}

record() { # name
    local kept
    kept=$out/$(stem "$1")
    program_start "$work/$1" -- --record "$kept.ktreplay" --overwrite ||
        { echo "record_replays: $1: $desktop_error" >&2; exit 1; }
    sleep 1
    click_at 256 150 # past the notice
    sleep 2
    case $1 in
    two-players)
        click_at "${two[@]}"
        sleep 3
        volley 40 0.5
        type_key F12 # a screenshot, marked in the recording
        volley 140 0.5 # both first waves
        ;;
    setup-level3)
        click_at "${setup[@]}"
        sleep 1
        click_at 258 130 # player 1 starts at level 3
        sleep 0.5
        click_at 354 180 # Play
        sleep 1
        click_at "${one[@]}"
        sleep 3
        volley 80 0.5
        ;;
    quit-in-wave)
        click_at "${one[@]}"
        sleep 6
        volley 20 0.4
        ;;
    ten-minutes)
        for _ in $(seq 10); do
            click_at "${one[@]}" # a new game once the last is over
            sleep 1
            volley 100 0.45
        done
        ;;
    aim-and-close)
        click_at "${one[@]}"
        sleep 3
        for i in $(seq 12); do
            for step in 0 1 2 3; do # the pointer moves while the game is not asking
                point_to $((60 + i * 30 + step * 5)) $((100 + step * 20))
                sleep 0.1
            done
            xdotool click 1
            sleep 0.3
        done
        screenshot >/dev/null || { echo "record_replays: $1: F12 wrote no screenshot" >&2; exit 1; }
        ;;
    esac
    case $1 in
    aim-and-close) type_key ctrl+q ;; # the host ends the run
    *) type_key q ;;                  # Quit, which the keyboard gives also during a wave
    esac
    program_ends_within 30 || { echo "record_replays: $1: the program did not quit ($status)" >&2; exit 1; }
    "$program" --replay "$kept.ktreplay" --snapshot "$work/$1" >"$kept.expected"
    cp "$work/$1/replay-end.png" "$kept.end.png"
    # The desktop's own screenshots, which the replay's must equal (at the window's zoom).
    for shot in "$data"/screenshot-*.png; do
        [ -e "$shot" ] || continue
        mv "$shot" "$kept.desktop-$(basename "$shot" | sed 's/screenshot-//')"
    done
    echo "$1: $(cat "$kept.expected") ($(stat -c %s "$kept.ktreplay") bytes)"
}

for name in "${names[@]}"; do record "$name"; done
