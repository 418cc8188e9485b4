#!/usr/bin/env bash
# replay_everywhere.sh — the kept recordings (tests/replays/) replayed by the headless
# program built with other compilers, optimisations and processors: each must give the
# recording's expected closing line and end picture, byte for byte.
#
#   tools/replay_everywhere.sh            # all: GCC and Clang at -O0 and -O2, arm64 under
#                                         # qemu-user, and the WebAssembly build under node
#   tools/replay_everywhere.sh clang-O2 wasm  # only these (./kt test runs these two)
#
# The builds go to build/everywhere/<name>/ and are kept, so a second run only rebuilds
# what changed; KT_WASM_BUILD names another build of web/ to use for wasm (./kt test
# gives the page's own, build/web-cmake, whose game it has compiled already). Needs clang,
# crossbuild-essential-arm64 with zlib1g-dev:arm64, qemu-user-static, emscripten and node
# (./kt installs them); the page's npm modules it installs itself (tools/web_modules.sh),
# as ./kt does.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${KT_JOBS:-$(nproc 2>/dev/null || echo 2)}
builds=$root/build/everywhere
mkdir -p "$builds"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# The headless program only: no SDL2, no tests, no benchmarks.
native() { # NAME CXX OPT [CMAKE ARGS...]
    local name=$1 cxx=$2 opt=$3
    shift 3
    local dir=$builds/$name
    [ -f "$dir/CMakeCache.txt" ] ||
        cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_COMPILER="$cxx" \
            -DCMAKE_CXX_FLAGS="$opt" -DCMAKE_DISABLE_FIND_PACKAGE_SDL2=ON -DKT_TESTS=OFF \
            -DKT_BENCH=OFF -DKT_WERROR=ON "$@" >"$work/$name.configure" ||
        { cat "$work/$name.configure" >&2; return 1; }
    cmake --build "$dir" --target kiv-tesmarok -j "$jobs" >"$work/$name.build" ||
        { tail -n 30 "$work/$name.build" >&2; return 1; }
}

# The arm64 build: the cross compiler, Debian's arm64 zlib, and the program run by qemu.
arm64_toolchain() {
    cat >"$builds/arm64.cmake" <<'EOF'
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64-static -L /usr/aarch64-linux-gnu)
EOF
}

# The WebAssembly build of the headless replay (web/tools/ReplayNode.cpp), run by node.
wasm() {
    local dir=${KT_WASM_BUILD:-$builds/wasm}
    "$root/tools/web_modules.sh"
    export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
    [ -f "$dir/CMakeCache.txt" ] ||
        emcmake cmake -S "$root/web" -B "$dir" -DKT_WEB_OUTPUT="$dir/site" >"$work/wasm.configure" ||
        { cat "$work/wasm.configure" >&2; return 1; }
    cmake --build "$dir" --target replay-node -j "$jobs" >"$work/wasm.build" ||
        { tail -n 30 "$work/wasm.build" >&2; return 1; }
}

build() { # NAME: builds it, and sets `run` to the command that runs its program
    case $1 in
    gcc-O0 | gcc-O2) native "$1" g++ "-${1#gcc-}" && run=("$builds/$1/app/kiv-tesmarok") ;;
    clang-O0 | clang-O2)
        native "$1" "$(command -v clang++ || command -v clang++-14)" "-${1#clang-}" &&
            run=("$builds/$1/app/kiv-tesmarok")
        ;;
    arm64-O2)
        arm64_toolchain
        native "$1" aarch64-linux-gnu-g++ -O2 -DCMAKE_TOOLCHAIN_FILE="$builds/arm64.cmake" &&
            run=(qemu-aarch64-static -L /usr/aarch64-linux-gnu "$builds/$1/app/kiv-tesmarok")
        ;;
    wasm) wasm && run=(env NODE_PATH="$root/web/node_modules" node --no-experimental-fetch "${KT_WASM_BUILD:-$builds/wasm}/replay-node.js") ;;
    *) echo "replay_everywhere: no build named $1" >&2; return 1 ;;
    esac
}

names=("$@")
[ ${#names[@]} -gt 0 ] || names=(gcc-O0 gcc-O2 clang-O0 clang-O2 arm64-O2 wasm)
for name in "${names[@]}"; do
    started=$SECONDS
    build "$name" || { fail "$name: the build failed"; continue; }
    for recording in tests/replays/*.ktreplay; do
        kept=${recording%.ktreplay}
        out=$work/$name-$(basename "$kept")
        status=0
        "${run[@]}" --replay "$recording" --snapshot "$out" >"$out.out" 2>"$out.err" || status=$?
        line=$(tail -n 1 "$out.out")
        [ "$status" = 0 ] && [ "$line" = "$(cat "$kept.expected")" ] ||
            fail "$name: $(basename "$kept"): \"$line\" (status $status) $(tail -c 600 "$out.err")"
        if [ "$name" = wasm ]; then # the pixels: the page's build has no PNG writer
            /usr/bin/python3 tests/tools/png_pixels.py "$kept.end.png" "$out.grey"
            cmp -s "$out/replay-end.grey" "$out.grey" || fail "$name: $(basename "$kept"): the end picture differs"
        else
            cmp -s "$out/replay-end.png" "$kept.end.png" || fail "$name: $(basename "$kept"): the end picture differs"
        fi
    done
    echo "$name: the kept replays agree ($((SECONDS - started)) s)"
done
[ "$failures" = 0 ] || exit 1
echo "replay_everywhere: ${names[*]}: all agree"
