#!/usr/bin/env bash
# tests/package/check.sh DEB BUILD_DIR — the Debian package as a distribution and a player
# meet it: its file list and modes, lintian, the desktop entry, the AppStream metadata, the
# manual page and the icons as installed, `cmake --install` into a DESTDIR and another
# prefix, and the program unpacked from the package drawing the golden pictures from a
# directory outside the source tree and replaying a kept game. Run by ./kt test after
# ./kt package.
set -euo pipefail
deb=$(realpath "${1:?usage: check.sh DEB BUILD_DIR}")
build=$(realpath "${2:?usage: check.sh DEB BUILD_DIR}")
src=$(realpath "$(dirname "$0")/../..")
here=$src/tests/package
id=io.github.kivtesmarok.KivTesmarok
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The files, their modes and owners, exactly as listed.
dpkg-deb -c "$deb" | awk '{print $1, $2, $6}' >"$work/files.txt"
diff -u "$here/files.txt" "$work/files.txt" || fail "the package's files differ from tests/package/files.txt"

# The control fields: the name and version, the section, dependencies found by
# dpkg-shlibdeps (the libraries of the game's window and sound among them).
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package) $(field Version) $(field Section)" = "kiv-tesmarok 1.0.0 games" ] ||
    fail "control: $(field Package) $(field Version) $(field Section)"
for library in libc6 libsdl2-2.0-0 libsndfile1 zlib1g; do
    grep -q "\(^\|, \)$library " <<<"$(field Depends)" || fail "Depends lacks $library: $(field Depends)"
done

# lintian: nothing but the remarks its overrides file explains.
want=$(sed -n 's/^kiv-tesmarok: \(.*\)/O: kiv-tesmarok: \1/p' "$src/packaging/lintian-overrides")
got=$(lintian --pedantic --display-info --display-experimental --show-overrides "$deb" 2>/dev/null |
      grep -v '^N:' || true)
[ "$got" = "$want" ] || fail "lintian says:
$got
(expected only the overridden:
$want)"

root=$work/root
dpkg-deb -x "$deb" "$root"
share=$root/usr/share
desktop-file-validate "$share/applications/$id.desktop" || fail "desktop-file-validate"
appstream=$(appstreamcli validate --no-net "$share/metainfo/$id.metainfo.xml" 2>&1) ||
    fail "appstreamcli: $appstream"
! grep -q '^[EW]:' <<<"$appstream" || fail "appstreamcli: $appstream"
man_warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
    man --warnings -E UTF-8 -l "$share/man/man6/kiv-tesmarok.6.gz" 2>&1 >/dev/null)
[ -z "$man_warnings" ] || fail "man: $man_warnings"
# Each icon: its size, black and white only, a black margin all round, a picture inside.
for size in 16 32 48 64 128 256; do
    icon=$share/icons/hicolor/${size}x$size/apps/$id.png
    /usr/bin/python3 "$src/tests/tools/png_check.py" "${size}x$size" "$icon" || fail "the $size-pixel icon"
    /usr/bin/python3 - "$icon" "$size" <<'PY' || fail "the $size-pixel icon has no margin or no picture"
import sys
from PIL import Image
image, side = Image.open(sys.argv[1]), int(sys.argv[2])
margin = max(1, side // 16)
white = image.getbbox()  # the white pixels' bounds
inside = white is not None and min(white[:2]) >= margin and max(white[2:]) <= side - margin
sys.exit(0 if inside else 1)
PY
done
file "$root/usr/bin/kiv-tesmarok" | grep -q ', stripped' || fail "the program is not stripped"

# The same files installed by CMake under another prefix, below DESTDIR.
DESTDIR=$work/destdir cmake --install "$build" --prefix /opt/kt >/dev/null
(cd "$work/destdir/opt/kt" && find . -type f | sed 's|^\./|./usr/|' | sort) >"$work/installed.txt"
awk '$1 !~ /^d/ {print $3}' "$here/files.txt" | sort | diff -u - "$work/installed.txt" ||
    fail "cmake --install with DESTDIR and --prefix installs other files"

# The unpacked program, run from elsewhere with a bare environment: the snapshot and a replay.
(cd "$work" && env -i PATH=/usr/bin:/bin HOME="$work" "$root/usr/bin/kiv-tesmarok" \
    --snapshot "$work/shots") || fail "the snapshot run's exit status $?"
/usr/bin/python3 "$src/tests/tools/golden.py" compare "$src/tests/golden" "$work/shots" \
    "$build/golden-diff" || fail "the unpacked program's pictures differ from tests/golden"
kept=$src/tests/replays/quit-in-wave
line=$(cd "$work" && env -i PATH=/usr/bin:/bin HOME="$work" "$root/usr/bin/kiv-tesmarok" \
    --replay "$kept.ktreplay" --snapshot "$work/replay" | tail -n 1) || fail "the replay's exit status"
[ "$line" = "$(cat "$kept.expected")" ] || fail "the unpacked program's replay: $line"
cmp -s "$work/replay/replay-end.png" "$kept.end.png" || fail "the unpacked program's replay ends elsewhere"
echo "package: all checks passed ($deb)"
