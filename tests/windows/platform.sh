#!/usr/bin/env bash
# platform.sh BUILD — the desktop's system calls on Windows (PlatformWindowsTest.cpp),
# built in the package-win64 tree BUILD and run under Wine.
set -euo pipefail
source "$(dirname "$0")/wine.sh" "$1"
cmake --build "$build" --target test_platform_windows -j "${KT_JOBS:-2}" >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
wine_run "$build/test_platform_windows.exe" "$work" | sed 's/\r$//'
