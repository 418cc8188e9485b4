#!/usr/bin/env bash
# dependencies.sh — the README's "Dependencies" names every package of ./kt's lists, so a
# reader who installs them by hand has what ./kt would install.
set -euo pipefail
src=${KT_SOURCE_DIR:?}
section=$(sed -n '/^### Dependencies$/,/^## /p' "$src/README.md")
[ -n "$section" ] || { echo "FAIL: README.md has no \"### Dependencies\"" >&2; exit 1; }
# The words of each NAME_PACKAGES=( ... ) list, which may run over several lines.
packages=$(awk '/^[A-Z0-9_]*_PACKAGES=\(/ { inside = 1; sub(/^[A-Z0-9_]*_PACKAGES=\(/, "") }
                inside { line = $0; sub(/#.*/, "", line); if (sub(/\).*/, "", line)) inside = 0
                         n = split(line, words, " "); for (i = 1; i <= n; i++) print words[i] }' "$src/kt")
count=$(wc -l <<<"$packages")
[ "$count" -gt 20 ] || { echo "FAIL: read only $count packages from kt" >&2; exit 1; }
words=" $(tr -s '`;,()\n' ' ' <<<"$section") "
missing=$(for p in $packages; do [[ "$words" == *" $p "* ]] || echo "$p"; done)
[ -z "$missing" ] || { echo "FAIL: README's Dependencies lacks: ${missing//$'\n'/ }" >&2; exit 1; }
echo "dependencies: the README names all $count packages of ./kt"
