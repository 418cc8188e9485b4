#!/usr/bin/env bash
# kt — one command for everything: ./kt play | serve [OPTION]... | web [--serve [PORT]] | test [STAGE...] | bench [--publish] | soak HOURS | package [--arch arm64|win64] | format
# Installs what a fresh Debian or Ubuntu machine lacks (apt-get, as root or through sudo),
# then configures and builds with the CMake presets. Does nothing slow when all is in place.
set -euo pipefail
cd "$(dirname "$0")"

# The lists, also in the README's "Dependencies": keep the two the same. cpp-httplib is
# the desktop's score client's, and the score server tests' client; libmicrohttpd is the
# score server's HTTP side.
BUILD_PACKAGES=(cmake g++ make pkg-config zlib1g-dev libgtest-dev libgmock-dev libbenchmark-dev
                libsdl2-dev libsndfile1-dev libcpp-httplib-dev)
# The score server (server/); its tests start a PostgreSQL of their own.
SERVER_PACKAGES=(libmicrohttpd-dev libsqlite3-dev libpqxx-dev libssl-dev)
SERVER_TEST_PACKAGES=(postgresql sqlite3)
TEST_PACKAGES=(clang-format shellcheck pngcheck python3 python3-pil python3-numpy sox xvfb xauth
               xdotool x11-utils wmctrl openbox)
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
# The Windows zip and installer (./kt package --arch win64): mingw-w64 and its zlib, what
# Debian's SDL2 source needs to build for it, NSIS, python3 (the icon and the zip) and
# Wine, which runs the build's tools and the tests; libsdl2-dev and libcpp-httplib-dev name
# the versions whose sources are built.
WIN64_PACKAGES=(cmake make g++-mingw-w64-x86-64-posix libz-mingw-w64-dev libsdl2-dev
                libcpp-httplib-dev dpkg-dev nsis python3 wine wine64)
WIN64_TEST_PACKAGES=(xvfb xauth xdotool openbox python3-pil python3-numpy)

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

# Node with npm (Debian's, unless a node is there already).
web_node() {
    command -v node >/dev/null || need_packages nodejs
    command -v npm >/dev/null || need_packages npm
}

# Emscripten, and node with npm.
web_tools() {
    need_packages "${WEB_PACKAGES[@]}"
    web_node
}

# The page's npm modules (tools/web_modules.sh says which).
web_modules() { tools/web_modules.sh; }

# build/web: the page and the files it loads (web/CMakeLists.txt lists them), nothing else.
# Its icons are the desktop's, drawn by the IconGen of an optimised native build: PRESET's
# (release unless named; the tests take the package's when it is there, which draws the
# same icons, so that the game is not compiled once more for them).
web_build() {
    local icons=${1:-release}
    need_packages "${BUILD_PACKAGES[@]}"
    [ -f "build/$icons/CMakeCache.txt" ] || cmake --preset "$icons" >/dev/null
    cmake --build --preset "$icons" --target kt_icons -j "$(jobs)" >/dev/null
    web_modules
    # Emscripten's JavaScript tools load Debian's acorn, also under a node of another origin.
    export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
    [ -f build/web-cmake/CMakeCache.txt ] ||
        emcmake cmake -S web -B build/web-cmake -DKT_WEB_OUTPUT="$PWD/build/web" \
            -DKT_WEB_ICONS="$PWD/build/$icons/icons" >/dev/null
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
        web_build "$1"
        cmake --preset "$1" -DKT_SERVER_WEB="$PWD/build/web" >/dev/null
    fi
    build "$1" >/dev/null
    local log made
    export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(source_date)}
    log=$(cpack --preset "$1" 2>&1) || { echo "$log" >&2; return 1; }
    made=$(sed -n 's/^CPack: - package: \(.*\) generated\.$/\1/p' <<<"$log")
    grep -v -- '-server_' <<<"$made"
    grep -- '-server_' <<<"$made" || true
}

# The Windows zip and installer, cross-built (SDL2 and cpp-httplib from Debian's sources
# once per build tree, build/package-win64); prints their paths.
package_win64() {
    need_packages "${WIN64_PACKAGES[@]}"
    export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}
    KT_JOBS=$(jobs) packaging/windows/sdl2.sh build/package-win64/sdl2
    packaging/windows/httplib.sh build/package-win64/httplib
    build package-win64 >/dev/null
    local name
    name=build/package-win64/kiv-tesmarok-$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/package-win64/CMakeCache.txt)-win64
    echo "$name.zip" "$name-setup.exe"
}

build() { # preset
    [ -f "build/$1/CMakeCache.txt" ] || cmake --preset "$1" >/dev/null
    cmake --build --preset "$1" -j "$(jobs)"
}

# --- ./kt test [STAGE...] -----------------------------------------------------------------
# Each stage is two functions: need_NAME installs what it needs (apt and npm, which never
# run side by side), stage_NAME builds and runs its tests. Named stages run one after
# another; no stage runs them all, side by side in two lanes (test_all), as CI does. A new
# stage (a Windows cross build, say) is a need_ and a stage_ function, its name in
# TEST_STAGES, and a place in the lane of test_all that has the time for it.
TEST_STAGES=(dev asan tsan package windows web fuzz replays)

known_stage() { [[ " ${TEST_STAGES[*]} " == *" $1 "* ]]; }
test_usage() { echo "usage: ./kt test [STAGE...], a stage being one of: ${TEST_STAGES[*]}" >&2; }

# dev and asan: the whole build and every test of CTest (tests/format.sh among them, whose
# ESLint is the page's npm module).
need_dev() {
    need_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${SERVER_PACKAGES[@]}" \
        "${SERVER_TEST_PACKAGES[@]}"
    web_node
    web_modules
}
stage_dev() {
    build dev
    ctest --preset dev
}
need_asan() { need_dev; }
stage_asan() {
    build asan
    ctest --preset asan
}
# tsan builds only the program and the desktop host's tests, and runs those.
need_tsan() { need_dev; }
stage_tsan() {
    build tsan
    ctest --preset tsan
}
# The Debian packages, checked as installed (also in a fresh Debian 12, and built from
# two release tarballs), and the arm64 one under qemu.
need_package() {
    need_packages "${BUILD_PACKAGES[@]}" "${SERVER_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}" \
        "${PACKAGE_TEST_PACKAGES[@]}"
    web_tools
    web_modules
    arm64_architecture
    need_packages cmake make pkg-config "${ARM64_PACKAGES[@]}"
}
stage_package() {
    local debs game_deb server_deb arm64
    debs=$(package package)
    game_deb=$(sed -n 1p <<<"$debs") server_deb=$(sed -n 2p <<<"$debs")
    tests/package/check.sh "$game_deb" build/package
    tests/package/server.sh "$server_deb" build/package
    tests/package/debian12.sh "$game_deb" "$server_deb"
    tests/package/tarball.sh
    arm64=$(package package-arm64)
    tests/package/arm64.sh "$arm64"
}
# The Windows zip and installer under Wine; the Linux program and score server of the
# dev stage replay and rank what the Windows one recorded.
need_windows() { need_dev; need_packages "${WIN64_PACKAGES[@]}" "${WIN64_TEST_PACKAGES[@]}"; }
stage_windows() {
    package_win64 >/dev/null
    build dev >/dev/null
    KT_JOBS=$(jobs) tests/windows/all.sh build/package-win64 build/dev/app/kiv-tesmarok \
        build/dev/server/kiv-tesmarok-server
}
# The page in Chromium.
need_web() {
    need_packages "${BUILD_PACKAGES[@]}" "${WEB_TEST_PACKAGES[@]}" python3 python3-pil
    web_tools
    web_modules
}
# The optimised build whose icons the tests' page takes (web_build).
tests_icons() { if [ -f build/package/CMakeCache.txt ]; then echo package; else echo release; fi; }
stage_web() {
    web_build "$(tests_icons)"
    node --test web/tests/
}
# The fuzz targets, each for a fixed 30 s.
need_fuzz() { need_packages "${BUILD_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}"; }
stage_fuzz() { fuzz/ci.sh 30; }
# The kept replays from Clang and from WebAssembly under node, whose build is the page's
# own (build/web-cmake); the rest (GCC -O0 and -O2, Clang -O0, arm64 under qemu-user) in
# the script alone.
need_replays() { need_web; need_fuzz; }
stage_replays() {
    web_build "$(tests_icons)"
    KT_WASM_BUILD=build/web-cmake tools/replay_everywhere.sh clang-O2 wasm
}

# run_stage NAME: the stage (./kt test NAME, a process of its own, so that its first
# failing command ends it) with its output in build/test-logs/NAME.log, and one line that
# says how it went, how long it took and the processor time it used (the log's end too
# when it failed).
run_stage() {
    local log=build/test-logs/$1.log started=$SECONDS status=0 TIMEFORMAT='%U %S'
    { time "$PWD/kt" test "$1" >"$log" 2>&1 || status=$?; } 2>"$log.cpu"
    local took="$(((SECONDS - started) / 60)) min $(((SECONDS - started) % 60)) s"
    took+=", $(awk '{ printf "%.1f", ($1 + $2) / 60 }' "$log.cpu") min of processor time"
    if [ $status = 0 ]; then
        echo "kt test: $1 passed ($took)"
    else
        echo "kt test: $1 FAILED ($took, status $status); the end of $log:"
        tail -n 80 "$log" | sed "s/^/  $1: /"
    fi
    return $status
}

# lane STAGE...: the stages one after another (each one even when one before failed);
# fails when one did.
lane() {
    local stage failed=0
    for stage in "$@"; do run_stage "$stage" || failed=1; done
    return $failed
}

# Every stage: what they need installed first, then two lanes side by side, so that one
# lane's builds use the processors while the other's tests wait on browsers, X servers,
# qemu and the fuzzers' clock. The lanes take about as long as each other on two cores.
test_all() {
    local stage started=$SECONDS a b status=0
    for stage in "${TEST_STAGES[@]}"; do "need_$stage"; done
    mkdir -p build/test-logs
    lane asan tsan fuzz &
    a=$!
    lane dev windows package web replays &
    b=$!
    wait $a || status=1
    wait $b || status=1
    echo "kt test: all stages $( [ $status = 0 ] && echo passed || echo "did not all pass") in" \
        "$(((SECONDS - started) / 60)) min $(((SECONDS - started) % 60)) s; logs in build/test-logs/"
    return $status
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
    shift
    if [ $# -eq 0 ]; then
        test_all
    else
        for stage in "$@"; do known_stage "$stage" || { test_usage; exit 2; }; done
        for stage in "$@"; do "need_$stage"; done
        for stage in "$@"; do "stage_$stage"; done
    fi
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
        case "${3:-}" in
        arm64) package package-arm64 ;;
        win64) package_win64 ;;
        *) echo "kt: package --arch: arm64 or win64 can be cross-built" >&2; exit 2 ;;
        esac
        ;;
    *) echo "usage: ./kt package [--arch arm64|win64]" >&2; exit 2 ;;
    esac
    ;;
format)
    need_packages clang-format
    git ls-files '*.cpp' '*.h' | xargs clang-format -i
    ;;
*)
    echo "usage: ./kt play | serve [OPTION]... | web [--serve [PORT]] | test [STAGE...] | bench [--publish] | soak HOURS [SEED] | package [--arch arm64|win64] | format" >&2
    exit 2
    ;;
esac
