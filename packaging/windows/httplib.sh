#!/usr/bin/env bash
# httplib.sh DIR — cpp-httplib for the Windows build: the header-only library as it is in
# Debian's own source of the cpp-httplib the Linux build uses (debian-source.sh; Debian's
# binary package splits it into a shared library, which mingw cannot link), put into
# DIR/include with its licence beside. Done once per build tree.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
dir=$(realpath -m "$1")
[ -f "$dir/include/httplib.h" ] && exit 0
src=$("$here/debian-source.sh" libcpp-httplib-dev "$dir")
mkdir -p "$dir/include"
install -m 644 "$src/LICENSE" "$dir/httplib-LICENSE.txt"
install -m 644 "$src/httplib.h" "$dir/include/httplib.h"
