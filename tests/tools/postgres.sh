# postgres.sh — sourced: a throw-away PostgreSQL 15 in a temporary directory, on a Unix
# socket there and no TCP port, as an unprivileged user (initdb refuses root; CI runs as
# root). Sets KT_TEST_POSTGRES to its address; pg_stop (run on EXIT) removes it all.
#
#   . tests/tools/postgres.sh; pg_start; ...; pg_restart; ...
pg_bin=/usr/lib/postgresql/15/bin
pg_dir=${pg_dir:-$(mktemp -d)}
chmod 755 "$pg_dir"
pg_as() {
    if [ "$(id -u)" -eq 0 ]; then setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"; else "$@"; fi
}
pg_start() {
    [ "$(id -u)" -ne 0 ] || chown nobody:nogroup "$pg_dir"
    pg_as "$pg_bin/initdb" -D "$pg_dir/data" -A trust -U kt --no-sync >"$pg_dir/initdb.log" 2>&1 ||
        { cat "$pg_dir/initdb.log" >&2; return 1; }
    pg_ctl_start
    export KT_TEST_POSTGRES="postgresql://kt@/postgres?host=$pg_dir"
}
pg_ctl_start() {
    pg_as "$pg_bin/pg_ctl" -D "$pg_dir/data" -l "$pg_dir/log" -w -t 60 \
        -o "-k $pg_dir -c listen_addresses= -c fsync=off -c max_connections=200" start >/dev/null
}
# A fast shutdown (every client cut off) and a start, as a database restarted under load.
pg_restart() {
    pg_as "$pg_bin/pg_ctl" -D "$pg_dir/data" -m fast -w -t 60 stop >/dev/null
    pg_ctl_start
}
pg_stop() {
    [ -f "$pg_dir/data/postmaster.pid" ] && pg_as "$pg_bin/pg_ctl" -D "$pg_dir/data" -m immediate -w stop >/dev/null 2>&1
    rm -rf "$pg_dir"
}
trap pg_stop EXIT
