#!/usr/bin/env bash
# format.sh — fails when a C++ file of the project is not formatted as .clang-format says,
# when shellcheck finds fault with a shell script (.shellcheckrc: bash, following what
# they source), or when ESLint does with the page's JavaScript (web/eslint.config.js,
# at the version web/package-lock.json pins, which ./kt test installs).
set -euo pipefail
source "$(dirname "$0")/tools/needs.sh"
needs clang-format shellcheck git
cd "${KT_SOURCE_DIR:?}"
[ -e .git ] || skip "needs the git checkout, whose files it checks"
[ -x web/node_modules/.bin/eslint ] || skip "needs ESLint in web/node_modules (./kt test installs it)"
status=0

mapfile -t cpp < <(git ls-files '*.cpp' '*.h')
clang-format --dry-run --Werror "${cpp[@]}" || status=1

# The shell scripts: by name, and the files without one that start with a bash line.
shell_scripts() {
    local file
    git ls-files | while IFS= read -r file; do
        case $file in
        *.sh | kt | .ci/run) echo "$file" ;;
        *.* | */node_modules/*) ;;
        *) [ -f "$file" ] && head -n 1 "$file" | grep -q '^#!.*\bbash\b' && echo "$file" ;;
        esac
    done
}
mapfile -t scripts < <(shell_scripts)
shellcheck "${scripts[@]}" || status=1

(cd web && node_modules/.bin/eslint --max-warnings 0 .) || status=1
exit $status
