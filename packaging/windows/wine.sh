#!/usr/bin/env bash
# wine.sh PREFIX PROGRAM [ARGUMENT]... — runs a Windows program under Wine in the Wine
# prefix PREFIX (made on first use; the build's and the tests' own, inside the build
# tree), quietly: no Wine diagnostics, no offer to install Mono or Gecko, and no display
# unless KT_WINE_DISPLAY names one (the build-time tools and the snapshot runner need
# none). The program's exit status is wine.sh's.
set -euo pipefail
export WINEPREFIX=$1
shift
export WINEDEBUG=${KT_WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
if [ -n "${KT_WINE_DISPLAY:-}" ]; then export DISPLAY=$KT_WINE_DISPLAY; else unset DISPLAY; fi
mkdir -p "$WINEPREFIX"
exec wine "$@"
