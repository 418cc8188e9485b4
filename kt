#!/usr/bin/env bash
# kt — one command for everything: ./kt play | serve [OPTION]... | web [--serve [PORT]] | test | bench [--publish] | soak HOURS | package [--arch arm64] | format
# Installs what a fresh Debian or Ubuntu machine lacks (apt-get, as root or through sudo),
# then configures and builds with the CMake presets. Does nothing slow when all is in place.
set -euo pipefail
cd "$(dirname "$0")"

# The lists, also in the README's "Dependencies": keep the two the same. cpp-httplib is
# the desktop's score client's, and the score server's.
BUILD_PACKAGES=(cmake g++ make pkg-config zlib1g-dev libgtest-dev libgmock-dev libbenchmark-dev
                libsdl2-dev libsndfile1-dev libcpp-httplib-dev)
# The score server (server/); its tests start a PostgreSQL of their own.
SERVER_PACKAGES=(libsqlite3-dev libpqxx-dev libssl-dev)
SERVER_TEST_PACKAGES=(postgresql)
TEST_PACKAGES=(clang-format pngcheck python3 python3-pil python3-numpy sox xvfb xauth xdotool
               x11-utils wmctrl openbox)
FUZZ_PACKAGES=(clang-14 libclang-rt-14-dev)
WEB_PACKAGES=(emscripten)
# The page's tests and benchmark drive Debian's Chromium.
WEB_TEST_PACKAGES=(chromium)
# dpkg-shlibdeps (dpkg-dev) computes the package's dependencies; the rest check the package.
PACKAGE_PACKAGES=(dpkg-dev file)
PACKAGE_TEST_PACKAGES=(desktop-file-utils appstream lintian man-db debootstrap)
# The arm64 package (./kt package --arch arm64) and its check under qemu.
ARM64_PACKAGES=(crossbuild-essential-arm64 zlib1g-dev:arm64 libsdl2-dev:arm64
                libcpp-httplib-dev:arm64 qemu-user-static)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# apt-get, waiting up to ten minutes for the lock that another apt or dpkg (unattended
# upgrades on a freshly booted machine) may hold: apt's DPkg::Lock::Timeout for dpkg's
# lock; apt-get update, which does not wait for the package lists' lock, is tried again.
LOCK_WAIT=600
apt_get() {
    DEBIAN_FRONTEND=noninteractive as_root apt-get -o DPkg::Lock::Timeout=$LOCK_WAIT "$@" >/dev/null
}

apt_update() {
    local waited=0 errors
    until errors=$(apt_get update 2>&1); do
        grep -q 'Could not get lock' <<<"$errors" && [ $waited -lt $LOCK_WAIT ] ||
            { echo "$errors" >&2; return 1; }
        [ $waited -gt 0 ] || echo "kt: another apt holds the package lists; waiting for it" >&2
        sleep 5
        waited=$((waited + 5))
    done
}

need_packages() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "kt: installing ${missing[*]} (waiting up to $((LOCK_WAIT / 60)) minutes for the package lock if another apt or dpkg holds it)" >&2
    apt_get install -y --no-install-recommends "${missing[@]}" ||
        { apt_update && apt_get install -y --no-install-recommends "${missing[@]}"; }
}

jobs() { nproc 2>/dev/null || echo 2; }

# Emscripten, and node with npm (Debian's, unless a node is there already).
web_tools() {
    need_packages "${WEB_PACKAGES[@]}"
    command -v node >/dev/null || need_packages nodejs
    command -v npm >/dev/null || need_packages npm
}

# The page's npm modules (tools/web_modules.sh says which).
web_modules() { tools/web_modules.sh; }

# build/web: the page and the files it loads (web/CMakeLists.txt lists them), nothing else.
# Its icons are the desktop's, drawn by the native build's IconGen.
web_build() {
    need_packages "${BUILD_PACKAGES[@]}"
    [ -f build/release/CMakeCache.txt ] || cmake --preset release >/dev/null
    cmake --build --preset release --target kt_icons -j "$(jobs)" >/dev/null
    web_modules
    # Emscripten's JavaScript tools load Debian's acorn, also under a node of another origin.
    export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
    [ -f build/web-cmake/CMakeCache.txt ] ||
        emcmake cmake -S web -B build/web-cmake -DKT_WEB_OUTPUT="$PWD/build/web" \
            -DKT_WEB_ICONS="$PWD/build/release/icons" >/dev/null
    cmake --build build/web-cmake -j "$(jobs)" >/dev/null
}

# The browser that the page's tests and benchmark drive.
web_driver() {
    need_packages "${WEB_TEST_PACKAGES[@]}"
    web_modules
}

# arm64's libraries beside the machine's own (dpkg's multiarch), once.
arm64_architecture() {
    dpkg --print-foreign-architectures | grep -qx arm64 && return 0
    echo "kt: adding the arm64 architecture to dpkg for the cross build" >&2
    as_root dpkg --add-architecture arm64
    apt_update
}

# The time every file of a package is stamped with: the last commit's; in a release
# tarball (git archive, no .git) the commit time that git archive wrote into
# packaging/source-date, else the newest file's. Never the time of the build, so that a
# package is the same bytes wherever and whenever it is built.
source_date() {
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git log -1 --format=%ct
    elif grep -qx '[0-9][0-9]*' packaging/source-date 2>/dev/null; then
        cat packaging/source-date
    else
        find . -path ./build -prune -o -type f -printf '%T@\n' | sort -n | tail -n 1 | cut -d. -f1
    fi
}

# Builds the Debian packages (of the preset: package, or package-arm64 cross-built) and
# prints their paths: the game's, then the score server's (with the page it serves, so
# the page is built first; not for arm64, which builds no server).
package() { # preset
    need_packages "${PACKAGE_PACKAGES[@]}"
    if [ "$1" = package-arm64 ]; then
        arm64_architecture
        need_packages cmake make pkg-config "${ARM64_PACKAGES[@]}"
    else
        need_packages "${BUILD_PACKAGES[@]}" "${SERVER_PACKAGES[@]}"
        web_tools
        web_build
        cmake --preset "$1" -DKT_SERVER_WEB="$PWD/build/web" >/dev/null
    fi
    build "$1" >/dev/null
    local log
    export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(source_date)}
    log=$(cpack --preset "$1" 2>&1) || { echo "$log" >&2; return 1; }
    local made
    made=$(sed -n 's/^CPack: - package: \(.*\) generated\.$/\1/p' <<<"$log")
    grep -v -- '-server_' <<<"$made"
    grep -- '-server_' <<<"$made" || true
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
        exec node web/tools/serve.mjs build/web "${3:-8000}"
    fi
    echo "kt: the page is in build/web/ (./kt web --serve [PORT] serves it on 127.0.0.1)"
    ;;
serve)
    need_packages "${BUILD_PACKAGES[@]}" "${SERVER_PACKAGES[@]}"
    web_tools
    web_build
    build release >/dev/null
    shift
    mkdir -p build/serve
    exec build/release/server/kiv-tesmarok-server --data build/serve --web build/web "$@"
    ;;
test)
    need_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${SERVER_PACKAGES[@]}" \
        "${SERVER_TEST_PACKAGES[@]}"
    # tsan builds only the program and the desktop host's tests, and runs those.
    for preset in dev asan tsan; do
        build "$preset"
        ctest --preset "$preset"
    done
    debs=$(package package)
    game_deb=$(sed -n 1p <<<"$debs") server_deb=$(sed -n 2p <<<"$debs")
    need_packages "${PACKAGE_TEST_PACKAGES[@]}"
    tests/package/check.sh "$game_deb" build/package
    tests/package/server.sh "$server_deb" build/package
    # Both installed in a fresh Debian 12, and both built from two release tarballs.
    tests/package/debian12.sh "$game_deb" "$server_deb"
    tests/package/tarball.sh
    tests/package/arm64.sh "$(package package-arm64)"
    web_tools
    web_build
    web_driver
    node --test web/tests/
    need_packages "${FUZZ_PACKAGES[@]}"
    fuzz/ci.sh 30
    # The kept replays from Clang and from WebAssembly under node; the rest (GCC -O0
    # and -O2, Clang -O0, arm64 under qemu-user) in the script alone.
    tools/replay_everywhere.sh clang-O2 wasm
    ;;
bench)
    # --publish copies the last report (build/bench/REPORT.md) into the tracked files.
    [ "${2:-}" = --publish ] && exec /usr/bin/python3 bench/report.py --publish
    need_packages "${BUILD_PACKAGES[@]}" "${SERVER_PACKAGES[@]}" time python3 xvfb xauth xdotool
    build release >/dev/null
    web_tools
    web_build
    web_driver
    /usr/bin/python3 bench/report.py
    # The score server's figures, a section of their own (build/bench/SERVER.md).
    need_packages "${SERVER_PACKAGES[@]}" "${SERVER_TEST_PACKAGES[@]}"
    /usr/bin/python3 bench/server.py build/release | tee build/bench/SERVER.md
    echo "kt: the score server's figures are in build/bench/SERVER.md"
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
    case "${2:-}" in
    "") package package ;;
    --arch)
        [ "${3:-}" = arm64 ] || { echo "kt: package --arch: only arm64 can be cross-built" >&2; exit 2; }
        package package-arm64
        ;;
    *) echo "usage: ./kt package [--arch arm64]" >&2; exit 2 ;;
    esac
    ;;
format)
    need_packages clang-format
    git ls-files '*.cpp' '*.h' | xargs clang-format -i
    ;;
*)
    echo "usage: ./kt play | serve [OPTION]... | web [--serve [PORT]] | test | bench [--publish] | soak HOURS [SEED] | package [--arch arm64] | format" >&2
    exit 2
    ;;
esac
