#!/usr/bin/env bash
# run.sh TARGET SECONDS — runs one fuzz target (font, macroman, options, preferences, replay,
# replaygame, scoreanswer, scorefile, script) of
# the fuzz preset's build for that long. It starts from the seed corpus in
# fuzz/corpus/TARGET and keeps what it learns in build/fuzz/corpus/TARGET; a crash
# leaves its input in build/fuzz/artifacts/TARGET/ and ends with a non-zero status.
# Replay one input with: build/fuzz/fuzz/fuzz_TARGET FILE
set -euo pipefail
cd "$(dirname "$0")/.."

target=${1:?usage: fuzz/run.sh TARGET SECONDS}
seconds=${2:?usage: fuzz/run.sh TARGET SECONDS}
program=build/fuzz/fuzz/fuzz_$target
[ -x "$program" ] || { echo "run.sh: no $program; build the fuzz preset first" >&2; exit 2; }

work=build/fuzz/corpus/$target
artifacts=build/fuzz/artifacts/$target/
mkdir -p "$work" "$artifacts"

# A hang is an input that takes more than 30 s; a game in the script target runs at most
# a few virtual minutes, which takes well under a second.
exec "$program" "$work" "fuzz/corpus/$target" \
    -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
    -artifact_prefix="$artifacts" -print_final_stats=1
