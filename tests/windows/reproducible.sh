#!/usr/bin/env bash
# reproducible.sh BUILD — the Windows zip and installer built a second time, from nothing,
# in another build tree (BUILD/tests/again), are the same bytes as BUILD's: no time
# stamp, build path or order of the machine's making gets into them. The second tree
# links to BUILD's SDL2 and cpp-httplib at the same places in it (building SDL2 again
# would double the time; its DLL is the same from two trees, and the linker orders the
# imports by the paths of the libraries, so they are where they would be).
set -euo pipefail
build=$(realpath "$1")
source_dir=$(realpath "$(dirname "$0")/../..")
again=$build/tests/again
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
rm -rf "$again"
mkdir -p "$again"
ln -s ../../sdl2 "$again/sdl2"
ln -s ../../httplib "$again/httplib"
cmake -S "$source_dir" -B "$again" -DCMAKE_TOOLCHAIN_FILE="$source_dir/packaging/Win64Toolchain.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DKT_TESTS=OFF -DKT_BENCH=OFF -DKT_SOUND_RECORDING=OFF \
    -DSDL2_DIR="$again/sdl2/prefix/lib/cmake/SDL2" -DKT_HTTPLIB_INCLUDE="$again/httplib/include" >"$build/tests/again.log" 2>&1
cmake --build "$again" --target kt_windows_packages -j "${KT_JOBS:-2}" >>"$build/tests/again.log" 2>&1 ||
    { tail -20 "$build/tests/again.log" >&2; exit 1; }
failures=0
for name in "kiv-tesmarok-$version-win64.zip" "kiv-tesmarok-$version-win64-setup.exe"; do
    if cmp -s "$build/$name" "$again/$name"; then
        echo "windows reproducible: $name: the same $(stat -c %s "$again/$name") bytes"
    else
        echo "windows reproducible: $name differs from a second build's" >&2
        failures=$((failures + 1))
    fi
done
[ "$failures" = 0 ] || exit 1
rm -rf "$again"
echo "windows reproducible: all passed"
