#!/usr/bin/env bash
# tests/package/server.sh DEB BUILD_DIR — the score server's Debian package: its files
# and modes as listed (the page's files aside, which must be the build's page, byte for
# byte, every one readable by all), lintian, the control fields, the maintainer scripts,
# a systemd unit whose program, page and user the package provides, and the manual page.
# Run by ./kt test after ./kt package (check.sh builds it a second time and compares).
set -euo pipefail
deb=$(realpath "${1:?usage: server.sh DEB BUILD_DIR}")
build=$(realpath "${2:?usage: server.sh DEB BUILD_DIR}")
here=$(realpath "$(dirname "$0")")
src=$(realpath "$here/../..")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
web=./usr/share/kiv-tesmarok/web

dpkg-deb -c "$deb" | awk '{print $1, $2, $6}' >"$work/all.txt"
grep -v " $web/." "$work/all.txt" | diff -u "$here/server-files.txt" - ||
    fail "the server package's files differ from tests/package/server-files.txt"
awk -v web="$web/" 'index($3, web) == 1 && !(($1 ~ /^d/ && $1 == "drwxr-xr-x") || $1 == "-rw-r--r--") ||
    (index($3, web) == 1 && $2 != "root/root")' "$work/all.txt" >"$work/modes.txt"
[ ! -s "$work/modes.txt" ] || fail "the page's files have other modes: $(head -3 "$work/modes.txt")"
dpkg-deb -x "$deb" "$work/root"
page=$(sed -n 's/^KT_SERVER_WEB:PATH=//p' "$build/CMakeCache.txt")
diff -r "$page" "$work/root/$web" >/dev/null || fail "the packaged page is not the build's ($page)"
[ -f "$work/root/$web/index.html" ] || fail "the packaged page has no index.html"

field() { dpkg-deb -f "$deb" "$1"; }
version=$(sed -n 's/^project(KivTesmarok VERSION \([0-9.]*\) .*/\1/p' "$src/CMakeLists.txt")
[ "$(field Package) $(field Version)" = "kiv-tesmarok-server $version" ] ||
    fail "control: $(field Package) $(field Version)"
for needed in adduser libc6 libsqlite3-0 libpqxx-6.4 zlib1g; do
    grep -q "\(^\|, \)$needed\( \|,\|$\)" <<<"$(field Depends)" || fail "Depends lacks $needed: $(field Depends)"
done
! grep -q libsdl2 <<<"$(field Depends)" || fail "the server depends on SDL: $(field Depends)"
dpkg-deb -e "$deb" "$work/control"
grep -q '^ *adduser --system' "$work/control/postinst" || fail "the postinst makes no system user"

got=$(lintian --pedantic --display-info --display-experimental "$deb" 2>/dev/null | grep -v '^N:' || true)
[ -z "$got" ] || fail "lintian says:
$got"

unit=$work/root/lib/systemd/system/kiv-tesmarok-server.service
program=$(sed -n 's/^ExecStart=\([^ ]*\).*/\1/p' "$unit")
[ -x "$work/root$program" ] || fail "the unit starts $program, which the package lacks"
# The page is the server's default, where the package puts it (debian12.sh asks the
# started server for it).
grep -qaF "${web#.}" "$work/root$program" || fail "the server's default page is elsewhere than ${web#.}"
! grep -q "^ExecStart=.* --web" "$unit" || fail "the unit names a page: $(grep ExecStart "$unit")"
grep -q '^User=kiv-tesmarok-server$' "$unit" || fail "the unit runs as another user"
grep -q '^StateDirectory=kiv-tesmarok-server$' "$unit" || fail "the unit keeps its table elsewhere"
man_warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
    man --warnings -E UTF-8 -l "$work/root/usr/share/man/man8/kiv-tesmarok-server.8.gz" 2>&1 >/dev/null)
[ -z "$man_warnings" ] || fail "man: $man_warnings"
file "$work/root$program" | grep -q ', stripped' || fail "the server is not stripped"
echo "server package: all checks passed ($deb)"
