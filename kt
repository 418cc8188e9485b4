#!/usr/bin/env bash
# kt — one command for everything: ./kt play | web [--serve [PORT]] | test | bench | soak HOURS | package | format
# Installs what a fresh Debian or Ubuntu machine lacks (apt-get, as root or through sudo),
# then configures and builds with the CMake presets. Does nothing slow when all is in place.
set -euo pipefail
cd "$(dirname "$0")"

BUILD_PACKAGES=(cmake g++ make pkg-config zlib1g-dev libgtest-dev libgmock-dev libbenchmark-dev
                libsdl2-dev libsndfile1-dev)
TEST_PACKAGES=(clang-format pngcheck python3 python3-pil python3-numpy sox xvfb xauth xdotool
               wmctrl openbox)
FUZZ_PACKAGES=(clang-14 libclang-rt-14-dev)
WEB_PACKAGES=(emscripten chromium)
# dpkg-shlibdeps (dpkg-dev) computes the package's dependencies; the rest check the package.
PACKAGE_PACKAGES=(dpkg-dev file)
PACKAGE_TEST_PACKAGES=(desktop-file-utils appstream lintian man-db)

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

# Emscripten, Chromium, and node with npm (Debian's, unless a node is there already).
web_tools() {
    need_packages "${WEB_PACKAGES[@]}"
    command -v node >/dev/null || need_packages nodejs
    command -v npm >/dev/null || need_packages npm
}

# build/web: index.html, index.js and index.wasm, nothing else.
web_build() {
    # Emscripten's JavaScript tools load Debian's acorn, also under a node of another origin.
    export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
    [ -f build/web-cmake/CMakeCache.txt ] ||
        emcmake cmake -S web -B build/web-cmake -DKT_WEB_OUTPUT="$PWD/build/web" >/dev/null
    cmake --build build/web-cmake -j "$(jobs)" >/dev/null
}

# playwright-core for the page's tests and benchmark, at its pinned version (1.61, the
# last that runs on the Node.js 18 of Debian 12); it uses the system's Chromium and never
# downloads a browser. npm ci runs again whenever the lock file is newer than what it installed.
web_driver() {
    [ web/node_modules/.package-lock.json -nt web/package-lock.json ] && return 0
    (cd web && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund >/dev/null)
}

# Builds the Debian package and prints its path.
package() {
    need_packages "${BUILD_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"
    build package >/dev/null
    local log
    log=$(cpack --preset package 2>&1) || { echo "$log" >&2; return 1; }
    sed -n 's/^CPack: - package: \(.*\) generated\.$/\1/p' <<<"$log"
}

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
web)
    web_tools
    web_build
    if [ "${2:-}" = "--serve" ]; then
        exec node web/serve.mjs build/web "${3:-8000}"
    fi
    echo "kt: the page is in build/web/ (./kt web --serve [PORT] serves it on 127.0.0.1)"
    ;;
test)
    need_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    # tsan builds only the program and the desktop host's tests, and runs those.
    for preset in dev asan tsan; do
        build "$preset"
        ctest --preset "$preset"
    done
    deb=$(package)
    need_packages "${PACKAGE_TEST_PACKAGES[@]}"
    tests/package/check.sh "$deb" build/package
    web_tools
    web_build
    web_driver
    node --test web/tests/
    need_packages "${FUZZ_PACKAGES[@]}"
    fuzz/ci.sh 30
    ;;
bench)
    need_packages "${BUILD_PACKAGES[@]}" time python3 xvfb xauth xdotool
    build release >/dev/null
    web_tools
    web_build
    web_driver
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
package)
    package
    ;;
format)
    need_packages clang-format
    git ls-files '*.cpp' '*.h' | xargs clang-format -i
    ;;
*)
    echo "usage: ./kt play | web [--serve [PORT]] | test | bench | soak HOURS [SEED] | package | format" >&2
    exit 2
    ;;
esac
