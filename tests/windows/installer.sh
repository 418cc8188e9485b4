#!/usr/bin/env bash
# installer.sh BUILD — the NSIS installer under Wine, silently (/S), for the current user
# (the default) and for all users (/AllUsers): the program, SDL2.dll, the README and the
# licences in the install folder, the Start menu entry, the uninstaller in "Apps" and
# .ktreplay files opening in the viewer; the installed game runs (a kept recording
# replays to its closing line); the uninstaller then leaves nothing of it behind (the
# player's own %APPDATA%\Kiv Tesmarok stays).
set -euo pipefail
source "$(dirname "$0")/wine.sh" "$1"
source "$source_dir/tests/tools/desktop.sh" # await
setup="$build/kiv-tesmarok-$version-win64-setup.exe"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "windows installer: $*" >&2; failures=$((failures + 1)); }
key_there() { wine_run reg query "$1" >/dev/null 2>&1; }
gone() { [ ! -e "$1" ]; }

uninstall_key='Software\Microsoft\Windows\CurrentVersion\Uninstall\KivTesmarok'
recording="$source_dir/tests/replays/quit-in-wave"
user=$(win_user_dir)
mkdir -p "$(win_data)"
echo kept >"$(win_data)/mine"

# check MODE FOLDER START_MENU ROOT: installs in MODE, checks, uninstalls, checks.
check() {
    local mode=$1 folder=$2 menu=$3 root=$4
    wine_run "$setup" /S "/$mode" || fail "$mode: the installer ended with status $?"
    for file in kiv-tesmarok.exe SDL2.dll README.txt Uninstall.exe licences/LICENSE.txt licences/SDL2.txt; do
        [ -f "$folder/$file" ] || fail "$mode: no $file in $folder"
    done
    [ -f "$menu/Kiv Tesmarok.lnk" ] || fail "$mode: no Start menu entry in $menu"
    key_there "$root\\$uninstall_key" || fail "$mode: no uninstaller in $root\\$uninstall_key"
    wine_run reg query "$root\\Software\\Classes\\.ktreplay" /ve 2>/dev/null | grep -q 'KivTesmarok.Replay' ||
        fail "$mode: .ktreplay files are not the game's"
    wine_run reg query "$root\\Software\\Classes\\KivTesmarok.Replay\\shell\\open\\command" /ve 2>/dev/null |
        grep -q 'kiv-tesmarok.exe" --replay "%1"' || fail "$mode: .ktreplay files do not open in the viewer"

    # The installed program, started from its folder.
    KT_WINDOWS_EXE="$folder/kiv-tesmarok.exe" wine_program --replay "$recording.ktreplay" \
        --snapshot "$work/$mode" >"$work/$mode.out" || fail "$mode: the installed program failed"
    [ "$(tail -n 1 "$work/$mode.out")" = "$(cat "$recording.expected")" ] ||
        fail "$mode: the installed program said \"$(tail -n 1 "$work/$mode.out")\""
    cmp -s "$work/$mode/replay-end.png" "$recording.end.png" || fail "$mode: the installed program's end picture differs"

    # The uninstaller copies itself away and goes on alone: wait for it to be done.
    wine_run "$folder/Uninstall.exe" /S "/$mode" || fail "$mode: the uninstaller ended with status $?"
    await 60 gone "$folder" || fail "$mode: $folder is still there after the uninstaller: $(ls -R "$folder")"
    await 30 gone "$menu/Kiv Tesmarok.lnk" || fail "$mode: the Start menu entry is still there"
    ! key_there "$root\\$uninstall_key" || fail "$mode: the uninstaller is still listed"
    ! key_there "$root\\Software\\Classes\\KivTesmarok.Replay" || fail "$mode: .ktreplay's class is still there"
    ! key_there "$root\\Software\\Classes\\.ktreplay" || fail "$mode: .ktreplay is still registered"
    [ "$(cat "$(win_data)/mine" 2>/dev/null)" = kept ] || fail "$mode: the uninstaller took the player's data"
    echo "windows installer: $mode: installed, ran and uninstalled"
}

check CurrentUser "$user/AppData/Local/Programs/Kiv Tesmarok" \
    "$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs" HKCU
check AllUsers "$KT_WINE_PREFIX/drive_c/Program Files/Kiv Tesmarok" \
    "$KT_WINE_PREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs" HKLM
rm -f "$(win_data)/mine"
[ "$failures" = 0 ] || exit 1
echo "windows installer: all passed"
