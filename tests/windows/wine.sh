# wine.sh — sourced by the Windows tests: the cross-built program under Wine in a Wine
# prefix of the tests' own inside the build tree, whose user is named "Zoë李", so that
# every test's data directory (%APPDATA%\Kiv Tesmarok) has letters beyond any one code
# page in its path. In short:
#
#   source tests/windows/wine.sh BUILD      # the package-win64 build tree
#   wine_program ARGS...                    # the program; its lines with Unix line ends
#   KT_PROGRAM=$windows_program             # the same as one command, for desktop.sh
#   win_data                                # %APPDATA%\Kiv Tesmarok as a Unix path
build=$(realpath "$1")
source_dir=$(realpath "$(dirname "${BASH_SOURCE[0]}")/../..")
export USER='Zoë李' LOGNAME='Zoë李'
# Wine names Unix files in the locale's character set: under C or POSIX (a fresh
# machine's root, a clean CI) the user's folder could not be made at all.
export LC_ALL=C.UTF-8
export KT_WINE_PREFIX="$build/tests/wine"
windows_exe="$build/app/kiv-tesmarok.exe"
# shellcheck disable=SC2034 # read by the scripts that source this one
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
windows_program="$build/tests/kiv-tesmarok"
mkdir -p "$build/tests"
# The program as one command (KT_PROGRAM), its window on the tests' display: lines with
# Unix line ends, each passed on at once (sed -u), its status its own.
cat >"$windows_program" <<PROGRAM
#!/usr/bin/env bash
set -o pipefail
KT_WINE_DISPLAY=\${DISPLAY:-} "$source_dir/packaging/windows/wine.sh" "$KT_WINE_PREFIX" "\${KT_WINDOWS_EXE:-$windows_exe}" "\$@" \\
    2> >(sed -u 's/\r\$//' >&2) | sed -u 's/\r\$//'
PROGRAM
chmod +x "$windows_program"
wine_program() { "$windows_program" "$@"; }
# The prefix's Wine server and what runs in it, ended: the desktop Wine made for programs
# started without a display (the headless tests) would refuse the next one's window.
wine_stop() { WINEPREFIX=$KT_WINE_PREFIX wineserver -k 2>/dev/null || true; }
# Any Windows program (an installer) in the same prefix.
wine_run() { "$source_dir/packaging/windows/wine.sh" "$KT_WINE_PREFIX" "$@"; }
win_user_dir() { echo "$KT_WINE_PREFIX/drive_c/users/$USER"; }
win_data() { echo "$(win_user_dir)/AppData/Roaming/Kiv Tesmarok"; }
# The prefix is made once (about 5 s) and then kept in the build tree; each test starts
# on a server of its own.
wine_stop
wine_program --version >/dev/null 2>&1
