#!/usr/bin/env bash
# ci.sh [SECONDS] — builds the fuzz preset and runs every fuzz target side by side for
# SECONDS (default 30). Prints one line per target and the tail of the log of any that
# found a crash; the status is non-zero when one did.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1

seconds=${1:-30}

[ -f build/fuzz/CMakeCache.txt ] || cmake --preset fuzz >/dev/null || exit 1
cmake --build --preset fuzz --target kt_fuzz -j "$(nproc 2>/dev/null || echo 2)" >/dev/null || exit 1
# Every target built (options and preferences only where SDL2 builds the desktop host).
targets=()
for program in build/fuzz/fuzz/fuzz_*; do targets+=("${program##*/fuzz_}"); done

mkdir -p build/fuzz/logs
pids=()
for t in "${targets[@]}"; do
    fuzz/run.sh "$t" "$seconds" >"build/fuzz/logs/$t.log" 2>&1 &
    pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
    t=${targets[$i]}
    log=build/fuzz/logs/$t.log
    if wait "${pids[$i]}"; then
        runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
        echo "fuzz: $t ok (${runs:-?} inputs in ${seconds} s)"
    else
        echo "fuzz: $t FAILED (log: $log; input in build/fuzz/artifacts/$t/)"
        tail -n 40 "$log"
        status=1
    fi
done
exit $status
