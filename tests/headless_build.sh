#!/usr/bin/env bash
# headless_build.sh — the program built without SDL2 (-DCMAKE_DISABLE_FIND_PACKAGE_SDL2=ON,
# in <build>/headless-build): CMake says that the desktop and its tests are left out, the
# program links no SDL, runs the snapshot runner as the full program does (the same
# fourteen pictures, byte for byte) and, asked for the desktop, says in one line that it
# has none and exits with status 2. The build is the same whatever the build that runs
# the test (its flags are CMake's defaults), so the presets share one, KT_HEADLESS_BUILD
# (build/headless-build), built by one test at a time.
set -euo pipefail
program=${KT_PROGRAM:?}
src=${KT_SOURCE_DIR:?}
build=${KT_HEADLESS_BUILD:-${KT_BINARY_DIR:?}/headless-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "headless_build: $*" >&2; exit 1; }
mkdir -p "$build"
exec 9>"$build.lock"
flock 9

cmake -S "$src" -B "$build" -DCMAKE_DISABLE_FIND_PACKAGE_SDL2=ON -DKT_TESTS=OFF -DKT_BENCH=OFF \
    >"$work/configure.txt" || { cat "$work/configure.txt" >&2; fail "configure failed"; }
grep -q "SDL2 not found: kiv-tesmarok is built without the desktop, and the desktop's tests are left out" \
    "$work/configure.txt" || fail "configure did not say that the desktop is left out"
cmake --build "$build" --target kiv-tesmarok -j 2 >"$work/build.txt" ||
    { cat "$work/build.txt" >&2; fail "build failed"; }
headless=$build/app/kiv-tesmarok
! ldd "$headless" | grep -qi sdl || fail "the program links SDL: $(ldd "$headless" | grep -i sdl)"

status=0
"$headless" >"$work/out.txt" 2>"$work/err.txt" || status=$?
[ "$status" = 2 ] || fail "asked for the desktop: exit status $status, expected 2"
[ ! -s "$work/out.txt" ] || fail "asked for the desktop: wrote to standard output"
[ "$(wc -l <"$work/err.txt")" = 1 ] && grep -q "this build has no desktop" "$work/err.txt" ||
    fail "asked for the desktop, it said: $(cat "$work/err.txt")"

clean_env() { env -u KT_NOPLAY -u KT_DEBUG -u KT_WAV -u KT_WAV_START "$@"; }
clean_env "$headless" --snapshot "$work/headless" || fail "snapshot run: exit status $?"
clean_env "$program" --snapshot "$work/full" || fail "full program's snapshot run: exit status $?"
[ "$(ls "$work/headless" | wc -l)" = 14 ] || fail "snapshot run wrote: $(ls "$work/headless")"
diff -r "$work/headless" "$work/full" >&2 || fail "the snapshot pictures differ from the full program's"
echo "headless_build: without SDL2 the program runs the snapshot runner and refuses the desktop"
