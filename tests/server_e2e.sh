#!/usr/bin/env bash
# server_e2e.sh — the score server's processes for real: the store tests against a real
# PostgreSQL 15 (started here in a temporary directory, stopped at the end), a server
# killed with SIGKILL in a burst of submissions, and three servers sharing one database
# while it restarts.
set -euo pipefail
src=${KT_SOURCE_DIR:?}
bin=${KT_BINARY_DIR:?}
server=$bin/server/kiv-tesmarok-server
. "$src/tests/tools/needs.sh"
[ -x "$server" ] || skip "has no $server (built without the server)"
needs /usr/lib/postgresql/15/bin/initdb /usr/lib/postgresql/15/bin/pg_ctl
. "$src/tests/tools/postgres.sh"
pg_start
"$bin/tests/test_server" --gtest_brief=1 --gtest_filter='*postgresql*'
/usr/bin/python3 "$src/tests/server/e2e.py" kill "$server"
export RESTART="pg_dir='$pg_dir'; . '$src/tests/tools/postgres.sh'; trap - EXIT; pg_restart"
/usr/bin/python3 "$src/tests/server/e2e.py" scale "$server" "$KT_TEST_POSTGRES"
