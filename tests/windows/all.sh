#!/usr/bin/env bash
# all.sh BUILD LINUX_PROGRAM — every Windows test on the package-win64 build tree BUILD
# (./kt package --arch win64 made it), under Wine: the headless game, the system calls,
# the desktop on Xvfb (its recording replayed by LINUX_PROGRAM too), the installer, and a
# second build that must give the same packages. Each says what it checked; the first to fail ends it.
set -euo pipefail
here=$(dirname "$0")
"$here/snapshot.sh" "$1"
"$here/platform.sh" "$1"
"$here/desktop.sh" "$1" "$2"
"$here/installer.sh" "$1"
"$here/reproducible.sh" "$1"
