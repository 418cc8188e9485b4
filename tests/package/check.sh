#!/usr/bin/env bash
# tests/package/check.sh DEB BUILD_DIR — the game's Debian package as a distribution and a
# player meet it: its file list and modes, lintian, the desktop entry (the program by its
# full path, the recordings' type), the recordings' type itself, the AppStream metadata,
# the manual page, the version read back from every file that names it, the icons and the
# screenshots as installed, and no word of what the build cannot do (KT_TAP); the same
# package built again in another directory under umask 077, byte for byte; `cmake
# --install` into a DESTDIR and another prefix (the game only, the desktop entry naming
# the program there) and the uninstall that removes it all again; and the program
# unpacked from the package drawing the golden pictures from a directory outside the
# source tree and replaying a kept game. Run by ./kt test after ./kt package.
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

# The same package again, built in another directory at the same commit time by a
# builder whose umask lets no one else read what it makes: the install rules set every
# mode themselves.
again=$work/again
server_web=$(sed -n 's/^KT_SERVER_WEB:PATH=//p' "$build/CMakeCache.txt")
(
    umask 077
    cmake -S "$src" -B "$again" --preset package -DKT_SERVER_WEB="$server_web" >/dev/null
    cmake --build "$again" -j "$(nproc)" >/dev/null
    cd "$again" && SOURCE_DATE_EPOCH=$(git -C "$src" log -1 --format=%ct) cpack -G DEB >"$work/again.log" 2>&1
) || fail "the second package: $(cat "$work/again.log")"
cmp "$deb" "$again/$(basename "$deb")" ||
    fail "a second build of the package under umask 077 gives other bytes"
server_deb=kiv-tesmarok-server_${version}_$(dpkg --print-architecture).deb
if [ -n "$server_web" ]; then
    cmp "$build/$server_deb" "$again/$server_deb" ||
        fail "a second build of the server's package under umask 077 gives other bytes"
fi

root=$work/root
dpkg-deb -x "$deb" "$root"
share=$root/usr/share
desktop-file-validate "$share/applications/$id.desktop" || fail "desktop-file-validate"
# The desktop entry starts the program by its full path (a session's PATH may lack
# /usr/games), with the file it is given, and opens the recordings' type.
entry() { sed -n "s/^$1=//p" "$2"; }
[ "$(entry Exec "$share/applications/$id.desktop")" = "/usr/games/kiv-tesmarok %f" ] ||
    fail "the desktop entry's Exec: $(entry Exec "$share/applications/$id.desktop")"
[ "$(entry MimeType "$share/applications/$id.desktop")" = "application/x-kiv-tesmarok-replay;" ] ||
    fail "the desktop entry's MimeType: $(entry MimeType "$share/applications/$id.desktop")"
# The recordings' type by name and by the magic of a kept recording, as shared-mime-info
# reads it (the fresh Debian's xdg-mime asks it: tests/package/debian12.sh).
/usr/bin/python3 "$here/mime_type.py" "$share/mime/packages/$id.xml" \
    "$src/tests/replays/quit-in-wave.ktreplay" || fail "the recordings' type"
# Every installed file that names the version names this one.
title_version=${version%.*}
grep -q "<release version=\"$version\" " "$share/metainfo/$id.metainfo.xml" ||
    fail "the metainfo's release: $(grep '<release ' "$share/metainfo/$id.metainfo.xml")"
manual=$(zcat "$share/man/man6/kiv-tesmarok.6.gz")
grep -q "^\.TH KIV-TESMAROK 6 [0-9-]* \"Kiv Tesmarok $version\" " <<<"$manual" ||
    fail "the manual page's header: $(grep '^\.TH' <<<"$manual")"
grep -q "^is KIV TESMAROK $title_version, a game" <<<"$manual" || fail "the manual page's description names no version"
grep -qx "\.B kiv-tesmarok $version" <<<"$manual" || fail "the manual page's --version names no version"
[ "$(zcat "$share/doc/kiv-tesmarok/changelog.gz" | head -n 1 | cut -d' ' -f1,2)" = "kiv-tesmarok ($version)" ] ||
    fail "the changelog: $(zcat "$share/doc/kiv-tesmarok/changelog.gz" | head -n 1)"
[ "$("$root/usr/games/kiv-tesmarok" --version)" = "kiv-tesmarok $version" ] || fail "--version"
# The package's build cannot record sound: neither its --help nor its manual page offers it.
! "$root/usr/games/kiv-tesmarok" --help | grep -q KT_TAP || fail "--help lists KT_TAP"
! grep -q KT_TAP <<<"$manual" || fail "the manual page lists KT_TAP"
# Debian 12's appstream (0.16) predates <developer>, and says so in its one remark.
appstream=$(appstreamcli validate --pedantic --no-net "$share/metainfo/$id.metainfo.xml" 2>&1) ||
    fail "appstreamcli: $appstream"
remarks=$(grep '^[A-Z]:' <<<"$appstream" | grep -v '^I: [^ ]*: unknown-tag developer$' || true)
[ -z "$remarks" ] || fail "appstreamcli: $appstream"
man_warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
    man --warnings -E UTF-8 -l "$share/man/man6/kiv-tesmarok.6.gz" 2>&1 >/dev/null)
[ -z "$man_warnings" ] || fail "man: $man_warnings"
/usr/bin/python3 "$here/icons.py" "$share/icons/hicolor" "$id" "$build/icons/sizes.png" \
    "$src/docs/icon-sizes.png" || fail "the icons"
file "$root/usr/games/kiv-tesmarok" | grep -q ', stripped' || fail "the program is not stripped"

# The same files, but the Debian-only ones, installed by CMake under another prefix below
# DESTDIR; the uninstall then leaves no file and no directory, but the one that was there.
destdir=$work/destdir
mkdir -p "$destdir/opt/kt/share/applications"
DESTDIR=$destdir cmake --install "$build" --prefix /opt/kt >/dev/null
(cd "$destdir/opt/kt" && find . -type f | sed 's|^\./|./usr/|' | sort) >"$work/installed.txt"
awk '$1 !~ /^d/ && $3 !~ /^\.\/usr\/share\/doc\// {print $3}' "$here/files.txt" | sort |
    diff -u - "$work/installed.txt" || fail "cmake --install with DESTDIR and --prefix installs other files"
[ "$(entry Exec "$destdir/opt/kt/share/applications/$id.desktop")" = "/opt/kt/games/kiv-tesmarok %f" ] ||
    fail "the desktop entry under /opt/kt: Exec=$(entry Exec "$destdir/opt/kt/share/applications/$id.desktop")"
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
