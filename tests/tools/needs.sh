# needs.sh — sourced by the shell tests: `needs TOOL...` ends the test as skipped (status
# 77, CTest's SKIP_RETURN_CODE) with the reason when a program it runs is not installed;
# a name like python3:PIL is a module of Debian's /usr/bin/python3. `skip REASON` ends it
# so for another missing piece. Under CI (the variable CI set, as .ci/run does) a missing
# tool fails the test instead: CI installs everything, so a skip there hides a test.
needs() {
    local tool missing=()
    for tool in "$@"; do
        case "$tool" in
        python3:*) /usr/bin/python3 -c "import ${tool#python3:}" 2>/dev/null || missing+=("$tool") ;;
        *) command -v "$tool" >/dev/null || missing+=("$tool") ;;
        esac
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    skip "needs ${missing[*]}, which ./kt test installs"
}

skip() {
    if [ -n "${CI:-}" ]; then
        echo "FAIL: $(basename "$0") $* (under CI nothing may be missing)" >&2
        exit 1
    fi
    echo "SKIP: $(basename "$0") $*" >&2
    exit 77
}
