#!/usr/bin/env bash
# missing_tools.sh — a shell test whose tool is missing skips itself (status 77), but
# under CI (the variable CI set) it fails instead, so that CI never passes a test it did
# not run.
set -euo pipefail
needs=$(dirname "$0")/tools/needs.sh
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# status_of CI-VALUE COMMAND: the exit status of a test that sources needs.sh and runs
# COMMAND, with CI set to CI-VALUE (unset when empty).
status_of() {
    local status=0
    env -u CI ${1:+CI=$1} bash -c "source '$needs'; $2; echo ran" >/dev/null 2>&1 || status=$?
    echo "$status"
}
while IFS='|' read -r ci command expected; do
    [ "$(status_of "$ci" "$command")" = "$expected" ] ||
        fail "CI='$ci' $command: status $(status_of "$ci" "$command"), expected $expected"
done <<'CASES'
|needs bash|0
1|needs bash|0
|needs kt-no-such-tool|77
|needs bash python3:kt_no_such_module|77
1|needs kt-no-such-tool|1
true|needs bash kt-no-such-tool|1
|skip "has no server"|77
1|skip "has no server"|1
CASES
[ "$failures" = 0 ] || exit 1
echo "missing_tools: all passed"
