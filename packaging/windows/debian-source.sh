#!/usr/bin/env bash
# debian-source.sh PACKAGE DIR — unpacks Debian's own source package of the library that
# the binary package PACKAGE (installed for the Linux build) comes from, at the very
# version installed, into DIR/source/, and prints the unpacked directory. apt fetches it
# through a sources list of our own under DIR/apt, so the machine's apt configuration is
# left as it is: its deb-src lines name the machine's own mirrors, read from the
# machine's debian.sources (every "Types: deb" entry, as deb-src).
set -euo pipefail
package=$1
dir=$(realpath -m "$2")
source=$(dpkg-query -W -f='${source:Package}=${source:Version}\n' "$package" 2>/dev/null | head -1)
[ -n "$source" ] || { echo "debian-source.sh: $package is not installed, so its source is unknown" >&2; exit 1; }
apt=$dir/apt
rm -rf "$apt" "$dir/source"
mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/parts" "$dir/source"
sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources >"$apt/parts/debian-src.sources"
: >"$apt/sources.list"
options=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/parts"
         -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o "Debug::NoLocking=1")
apt-get "${options[@]}" update >"$apt/update.log" 2>&1 || { cat "$apt/update.log" >&2; exit 1; }
(cd "$dir/source" && apt-get "${options[@]}" source --only-source "$source" >"$apt/source.log" 2>&1) ||
    { cat "$apt/source.log" >&2; exit 1; }
find "$dir/source" -mindepth 1 -maxdepth 1 -type d | head -1
