#!/usr/bin/env bash
# server_e2e.sh — the score server's processes for real: the store tests against a real
# PostgreSQL 15 (started here in a temporary directory, stopped at the end), a server
# killed with SIGKILL in a burst of submissions, a backup of each kind restored, and
# three servers sharing one database while it restarts.
set -euo pipefail
src=${KT_SOURCE_DIR:?}
bin=${KT_BINARY_DIR:?}
server=$bin/server/kiv-tesmarok-server
. "$src/tests/tools/needs.sh"
[ -x "$server" ] || skip "has no $server (built without the server)"
needs /usr/lib/postgresql/15/bin/initdb /usr/lib/postgresql/15/bin/pg_ctl sqlite3 psql pg_dump pg_restore
. "$src/tests/tools/postgres.sh"
pg_start
"$bin/tests/test_server" --gtest_brief=1 --gtest_filter='*postgresql*'
/usr/bin/python3 "$src/tests/server/e2e.py" kill "$server"
/usr/bin/python3 "$src/tests/server/e2e.py" restore "$server"
# Each of these starts from an empty table.
empty() { psql -q "$KT_TEST_POSTGRES" -c 'DROP TABLE IF EXISTS entries, proofs, replays, submissions' >/dev/null; }
empty
/usr/bin/python3 "$src/tests/server/e2e.py" restore "$server" "$KT_TEST_POSTGRES"
empty
export RESTART="pg_dir='$pg_dir'; . '$src/tests/tools/postgres.sh'; trap - EXIT; pg_restart"
/usr/bin/python3 "$src/tests/server/e2e.py" scale "$server" "$KT_TEST_POSTGRES"
