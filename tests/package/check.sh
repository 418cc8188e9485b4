#!/usr/bin/env bash
# tests/package/check.sh DEB BUILD_DIR — the Debian package as a distribution and a player
# meet it: its file list and modes, lintian, the desktop entry, the AppStream metadata, the
# manual page, the icons and the screenshots as installed; the same package built again
# in another directory, byte for byte; `cmake --install` into a DESTDIR and another prefix
# and the uninstall that removes it all again; and the program unpacked from the package
# drawing the golden pictures from a directory outside the source tree and replaying a
# kept game. Run by ./kt test after ./kt package.
set -euo pipefail
deb=$(realpath "${1:?usage: check.sh DEB BUILD_DIR}")
build=$(realpath "${2:?usage: check.sh DEB BUILD_DIR}")
src=$(realpath "$(dirname "$0")/../..")
here=$src/tests/package
id=io.github.kivtesmarok.kivtesmarok
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The files, their modes and owners, exactly as listed.
dpkg-deb -c "$deb" | awk '{print $1, $2, $6}' >"$work/files.txt"
diff -u "$here/files.txt" "$work/files.txt" || fail "the package's files differ from tests/package/files.txt"

# The control fields: the name, the version of project(VERSION), the section, the
# architecture of the build machine, dependencies found by dpkg-shlibdeps (the libraries
# of the game's window among them, but not the sound recorder's).
field() { dpkg-deb -f "$deb" "$1"; }
version=$(sed -n 's/^project(KivTesmarok VERSION \([0-9.]*\) .*/\1/p' "$src/CMakeLists.txt")
want="kiv-tesmarok $version games $(dpkg --print-architecture)"
got="$(field Package) $(field Version) $(field Section) $(field Architecture)"
[ "$got" = "$want" ] || fail "control: $got (expected $want)"
for library in libc6 libsdl2-2.0-0 zlib1g; do
    grep -q "\(^\|, \)$library " <<<"$(field Depends)" || fail "Depends lacks $library: $(field Depends)"
done
# KT_TAP's recorder is left out of the package, and its eight libraries with it.
! grep -q libsndfile <<<"$(field Depends)" || fail "Depends has libsndfile: $(field Depends)"

# lintian: nothing at all.
got=$(lintian --pedantic --display-info --display-experimental "$deb" 2>/dev/null | grep -v '^N:' || true)
[ -z "$got" ] || fail "lintian says:
$got"

# The same package again, built in another directory at the same commit time.
again=$work/again
cmake -S "$src" -B "$again" --preset package >/dev/null
cmake --build "$again" -j "$(nproc)" >/dev/null
log=$(cd "$again" && SOURCE_DATE_EPOCH=$(git -C "$src" log -1 --format=%ct) cpack -G DEB 2>&1) ||
    fail "the second package: $log"
cmp "$deb" "$again/$(basename "$deb")" || fail "a second build of the package gives other bytes"

root=$work/root
dpkg-deb -x "$deb" "$root"
share=$root/usr/share
desktop-file-validate "$share/applications/$id.desktop" || fail "desktop-file-validate"
# Debian 12's appstream (0.16) predates <developer>, and says so in its one remark.
appstream=$(appstreamcli validate --pedantic --no-net "$share/metainfo/$id.metainfo.xml" 2>&1) ||
    fail "appstreamcli: $appstream"
remarks=$(grep '^[A-Z]:' <<<"$appstream" | grep -v '^I: [^ ]*: unknown-tag developer$' || true)
[ -z "$remarks" ] || fail "appstreamcli: $appstream"
man_warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
    man --warnings -E UTF-8 -l "$share/man/man6/kiv-tesmarok.6.gz" 2>&1 >/dev/null)
[ -z "$man_warnings" ] || fail "man: $man_warnings"
/usr/bin/python3 "$here/icons.py" "$share/icons/hicolor" "$id" || fail "the icons"
file "$root/usr/games/kiv-tesmarok" | grep -q ', stripped' || fail "the program is not stripped"

# The same files, but the Debian-only ones, installed by CMake under another prefix below
# DESTDIR; the uninstall then leaves no file and no directory, but the one that was there.
destdir=$work/destdir
mkdir -p "$destdir/opt/kt/share/applications"
DESTDIR=$destdir cmake --install "$build" --prefix /opt/kt >/dev/null
(cd "$destdir/opt/kt" && find . -type f | sed 's|^\./|./usr/|' | sort) >"$work/installed.txt"
awk '$1 !~ /^d/ && $3 !~ /^\.\/usr\/share\/doc\// {print $3}' "$here/files.txt" | sort |
    diff -u - "$work/installed.txt" || fail "cmake --install with DESTDIR and --prefix installs other files"
DESTDIR=$destdir cmake -P "$build/Uninstall.cmake" >/dev/null
left=$(cd "$destdir" && find . -mindepth 1 | sort | tr '\n' ' ')
[ "$left" = "./opt ./opt/kt ./opt/kt/share ./opt/kt/share/applications " ] ||
    fail "the uninstall leaves $left"

# The unpacked program, run from elsewhere with a bare environment: the snapshot (whose
# pictures at twice the size are the screenshots) and a replay.
"$here/runs.sh" "$work/runs" "$root/usr/games/kiv-tesmarok" quit-in-wave || fail "the unpacked program"
env -i PATH=/usr/bin:/bin HOME="$work" "$root/usr/games/kiv-tesmarok" --snapshot "$work/shots2x" --2x ||
    fail "the snapshot run at twice the size: exit status $?"
for shot in "$share/kiv-tesmarok/screenshots/"*.png; do
    cmp -s "$shot" "$work/shots2x/$(basename "$shot")" || fail "the screenshot $(basename "$shot") is stale"
done
echo "package: all checks passed ($deb)"
