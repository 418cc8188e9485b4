#!/usr/bin/env bash
# Re-blesses the golden snapshot images after an intended change of the picture:
# runs the default snapshot (scale 1) and copies its fourteen PNGs into tests/golden/.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
program=${1:-$root/build/dev/app/kiv-tesmarok}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
env -u KT_NOPLAY -u KT_DEBUG -u KT_WAV "$program" --snapshot "$out"
/usr/bin/python3 "$root/tests/tools/golden.py" bless "$root/tests/golden" "$out"
