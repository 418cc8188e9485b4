#!/usr/bin/env bash
# desktop_score_server.sh — the real desktop program sending its runs to a score server
# that answers badly (tests/tools/fake_score_server.py): one that never answers, one that
# keeps the run queued for ever, and a captive portal's page. Each quit waits its 5 s at
# most and says the run goes again, and no run is marked sent. A KT_CAPTURE directory that
# is not there is said in one line.
set -euo pipefail
source "$(dirname "$0")/tools/desktop_scenario.sh"

server_pid=""
trap 'kill $server_pid 2>/dev/null; desktop_stop; rm -rf "$work"' EXIT

# serve MODE: the fake server in that mode; `url` is its address.
serve() {
    [ -z "$server_pid" ] || kill "$server_pid"
    rm -f "$dir/port"
    /usr/bin/python3 "$tools/fake_score_server.py" "$1" "$dir/port" &
    server_pid=$!
    await 30 test -s "$dir/port" || fatal "the fake score server did not start"
    url="http://127.0.0.1:$(cat "$dir/port")"
}

sent_markers() { find "$data/Replays" -name '*.sent' | wc -l; }

bad_servers() {
    begin
    local mode n=0
    for mode in never queued html; do
        n=$((n + 1))
        serve "$mode"
        start "$mode" KT_CAPTURE="$dir/missing" -- --score-server "$url"
        type_key ctrl+q
        ends_after "Ctrl+Q with a server that $mode"
        case $mode in
        html) grep -q "world table's answer (200) is not the server's; the run goes again next time" "$out" ||
            fail "$mode: what was said: $(cat "$out")" ;;
        *) grep -q "no answer within 5 s; the run goes again next time" "$out" ||
            fail "$mode: what was said: $(cat "$out")" ;;
        esac
        [ "$(sent_markers)" = 0 ] || fail "$mode: a run was marked sent"
        grep -qxF "kiv-tesmarok: KT_CAPTURE: $dir/missing: No such file or directory; no picture is captured" "$err" ||
            fail "KT_CAPTURE's missing directory: $(cat "$err")"
    done
    end
}

bad_servers
