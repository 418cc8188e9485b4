#!/usr/bin/env bash
# Fails when a C++ file of the project is not formatted as .clang-format says.
set -euo pipefail
source "$(dirname "$0")/tools/needs.sh"
needs clang-format
cd "${KT_SOURCE_DIR:?}"
files=$(git ls-files '*.cpp' '*.h' 2>/dev/null || find core app tests bench tools -name '*.cpp' -o -name '*.h')
[ -n "$files" ] || exit 0
# shellcheck disable=SC2086
clang-format --dry-run --Werror $files
