#!/usr/bin/env bash
# sdl2.sh DIR — SDL2 for the Windows build: Debian's own source of the SDL2 the Linux
# build uses (debian-source.sh), cross-built with mingw-w64 and installed into
# DIR/prefix, with its licence beside. Done once per build tree: a prefix that is there
# is kept.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
dir=$(realpath -m "$1")
prefix=$dir/prefix
[ -f "$prefix/bin/SDL2.dll" ] && exit 0
src=$("$here/debian-source.sh" libsdl2-dev "$dir")
rm -rf "$dir/build"
# No build path inside the DLL, so two build trees give the same bytes.
cmake -S "$src" -B "$dir/build" -G "Unix Makefiles" \
    -DCMAKE_TOOLCHAIN_FILE="$here/../Win64Toolchain.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_C_FLAGS="-ffile-prefix-map=$src=SDL2" \
    -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF \
    >"$dir/configure.log" 2>&1 || { cat "$dir/configure.log" >&2; exit 1; }
cmake --build "$dir/build" -j "${KT_JOBS:-$(nproc)}" >"$dir/build.log" 2>&1 ||
    { tail -50 "$dir/build.log" >&2; exit 1; }
cmake --install "$dir/build" >"$dir/install.log" 2>&1
install -m 644 "$src/LICENSE.txt" "$prefix/SDL2-LICENSE.txt"
