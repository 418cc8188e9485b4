#!/usr/bin/env bash
# sound_wav.sh — renders the synthesizer's listening samples (test_sound's SoundSamples
# tests) and checks each WAV file with sox: its format and length, its peak levels and
# loudness, and the pitch of note 49.
set -euo pipefail
: "${KT_BINARY_DIR:?KT_BINARY_DIR must name the build directory}"
source "$(dirname "$0")/tools/needs.sh"
needs sox

# Its own copies, apart from those the SoundSamples tests write while this runs.
dir="$KT_BINARY_DIR/sound_wav"
rm -rf "$dir"
KT_SOUND_SAMPLES=$dir "$KT_BINARY_DIR/tests/test_sound" --gtest_filter='SoundSamples.*' >/dev/null

failures=0
fail() { echo "sound_wav: $*" >&2; failures=$((failures + 1)); }

# One value of `sox FILE -n stat`, by the start of its label.
stat_of() { sox "$1" -n stat 2>&1 | awk -F: -v label="$2" 'index($1, label) == 1 { print $2 + 0 }'; }

# within VALUE LOW HIGH: true when LOW <= VALUE <= HIGH.
within() { awk -v v="$1" -v lo="$2" -v hi="$3" 'BEGIN { exit !(v >= lo && v <= hi) }'; }

check() { # file samples max-low max-high min-low min-high rms-low rms-high
    local file="$dir/$1"
    [ -f "$file" ] || { fail "$1 was not written"; return; }
    [ "$(sox --i -t "$file")" = wav ] || fail "$1: not a WAV file"
    [ "$(sox --i -c "$file")" = 1 ] || fail "$1: not mono"
    [ "$(sox --i -r "$file")" = 48000 ] || fail "$1: not 48000 samples per second"
    [ "$(sox --i -b "$file")" = 16 ] || fail "$1: not 16 bits per sample"
    [ "$(sox --i -e "$file")" = "Signed Integer PCM" ] || fail "$1: not signed integer PCM"
    [ "$(sox --i -s "$file")" = "$2" ] || fail "$1: $(sox --i -s "$file") samples, expected $2"
    local max min rms
    max=$(stat_of "$file" "Maximum amplitude")
    min=$(stat_of "$file" "Minimum amplitude")
    rms=$(stat_of "$file" "RMS     amplitude")
    within "$max" "$3" "$4" || fail "$1: maximum amplitude $max outside $3..$4"
    within "$min" "$5" "$6" || fail "$1: minimum amplitude $min outside $5..$6"
    within "$rms" "$7" "$8" || fail "$1: RMS amplitude $rms outside $7..$8"
}

# Full scale is ±32000 of sox's 32768 at the largest sum; one voice at volume 7 swings
# from 3968 (0.121094) down to -4000 (-0.122070).
check chord.wav 96000 0.30 0.4845 -0.4883 -0.30 0.10 0.30
check sweep.wav 211200 0.1210 0.1211 -0.1221 -0.1220 0.05 0.09
check noise.wav 96000 0.10 0.1211 -0.1221 -0.10 0.05 0.09
check note49.wav 96000 0.1210 0.1211 -0.1221 -0.1220 0.05 0.09

# Pitch: the strongest bin of sox's spectrum above the mean (bins of 11.72 Hz) must be
# the one next to 440 Hz; a semitone away would land two bins off.
peak=$(sox "$dir/note49.wav" -n stat -freq 2>&1 |
    awk 'NF == 2 && $1 ~ /^[0-9.]+$/ && $1 > 20 && $2 > power { power = $2; f = $1 } END { print f }')
within "$peak" 428.3 451.7 || fail "note49.wav: strongest frequency $peak Hz, expected about 440"

# Noise is bright: its rough frequency lies far above any note of the tunes.
rough=$(stat_of "$dir/noise.wav" "Rough   frequency")
within "$rough" 3000 24000 || fail "noise.wav: rough frequency $rough Hz, expected above 3000"

[ "$failures" -eq 0 ] || exit 1
echo "sound_wav: chord, sweep, noise and note 49 are well formed, at their levels and pitch"
