#!/usr/bin/env bash
# tests/package/tarball.sh — the packages as a distribution builds them from a release
# tarball (git archive of HEAD, no .git): ./kt package in two folders, the second started
# a minute after the first, gives the same bytes, every file stamped with the commit's
# time (which git archive writes into packaging/source-date), not the build's. Run by
# ./kt test.
set -euo pipefail
src=$(realpath "$(dirname "$0")/../..")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
commit_time=$(git -C "$src" log -1 --format=%ct)

build() { # NAME: unpacks the tarball into $work/NAME and builds its packages there
    mkdir "$work/$1"
    git -C "$src" archive --format=tar HEAD | tar -C "$work/$1" -x
    [ ! -e "$work/$1/.git" ] || fail "the tarball holds .git"
    (cd "$work/$1" && env -u SOURCE_DATE_EPOCH ./kt package) >"$work/$1.debs" 2>"$work/$1.log" ||
        fail "./kt package in the $1 tarball: $(tail -n 20 "$work/$1.log")"
}

started=$SECONDS
build first
# The second build a minute after the first began: a build date taken from the clock
# would differ.
while [ $((SECONDS - started)) -lt 61 ]; do sleep 1; done
build second
[ "$(cat "$work/first/packaging/source-date")" = "$commit_time" ] ||
    fail "packaging/source-date in the tarball: $(cat "$work/first/packaging/source-date")"
while read -r deb; do
    name=$(basename "$deb")
    cmp "$deb" "$work/second/build/package/$name" || fail "$name differs between the two tarball builds"
    stamps=$(dpkg-deb --fsys-tarfile "$deb" | tar -t -v --numeric-owner --full-time | awk '{print $4, $5}' | sort -u)
    [ "$stamps" = "$(date -u -d "@$commit_time" '+%Y-%m-%d %H:%M:%S')" ] ||
        fail "$name: its files are stamped $stamps, not with the commit's time"
done <"$work/first.debs"
[ -s "$work/first.debs" ] || fail "./kt package named no package"
echo "tarball: $(wc -l <"$work/first.debs") packages built twice from a tarball a minute apart, the same bytes"
