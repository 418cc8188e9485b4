#!/usr/bin/env bash
# kt — one command for everything: ./kt play | test | bench | soak HOURS | format
# Installs what a fresh Debian or Ubuntu machine lacks (apt-get, as root or through sudo),
# then configures and builds with the CMake presets. Does nothing slow when all is in place.
set -euo pipefail
cd "$(dirname "$0")"

BUILD_PACKAGES=(cmake g++ make pkg-config zlib1g-dev libgtest-dev libgmock-dev libbenchmark-dev
                libsdl2-dev libsndfile1-dev)
TEST_PACKAGES=(clang-format pngcheck python3 python3-pil python3-numpy sox xvfb xauth xdotool
               wmctrl openbox)
FUZZ_PACKAGES=(clang-14 libclang-rt-14-dev)

need_packages() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "kt: installing ${missing[*]}" >&2
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null ||
        { "${sudo[@]}" apt-get update >/dev/null && "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null; }
}

jobs() { nproc 2>/dev/null || echo 2; }

build() { # preset
    [ -f "build/$1/CMakeCache.txt" ] || cmake --preset "$1" >/dev/null
    cmake --build --preset "$1" -j "$(jobs)"
}

case "${1:-}" in
play)
    need_packages "${BUILD_PACKAGES[@]}"
    build release >/dev/null
    shift
    exec build/release/app/kiv-tesmarok "$@"
    ;;
test)
    need_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    for preset in dev asan; do
        build "$preset"
        ctest --preset "$preset"
    done
    need_packages "${FUZZ_PACKAGES[@]}"
    fuzz/ci.sh 30
    ;;
bench)
    need_packages "${BUILD_PACKAGES[@]}" time python3
    build release >/dev/null
    exec bench/report.sh
    ;;
soak)
    [ -n "${2:-}" ] || { echo "usage: ./kt soak HOURS [SEED]" >&2; exit 2; }
    need_packages "${BUILD_PACKAGES[@]}"
    [ -f build/soak/CMakeCache.txt ] || cmake --preset soak >/dev/null
    cmake --build --preset soak --target test_game -j "$(jobs)" >/dev/null
    export KT_SOAK_HOURS="$2"
    [ -z "${3:-}" ] || export KT_SOAK_SEED="$3"
    exec build/soak/tests/test_game --gtest_filter=Soak.Hours --gtest_brief=1
    ;;
format)
    need_packages clang-format
    git ls-files '*.cpp' '*.h' | xargs clang-format -i
    ;;
*)
    echo "usage: ./kt play | test | bench | soak HOURS [SEED] | format" >&2
    exit 2
    ;;
esac
