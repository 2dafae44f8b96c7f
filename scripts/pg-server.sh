#!/usr/bin/env bash
# A throwaway PostgreSQL server for the tests, in a folder of its own, reached through a Unix
# socket in that folder only (no TCP port, nothing left running elsewhere).
#   scripts/pg-server.sh start DIR   prints the connection string of its empty database "telvio"
#   scripts/pg-server.sh stop DIR    stops it and removes DIR
#   scripts/pg-server.sh halt DIR    stops it at once, as a crash or a pulled cable would
#   scripts/pg-server.sh resume DIR  starts it again after a halt
# Beside "telvio" (trusted), for the tests of refusals: the role "guard" signs in with the
# password "secret" only, to its own database "telvio_guarded"; the role "visitor" may sign in
# to the empty database "telvio_locked" but make nothing in it.
set -euo pipefail
action="${1:?start or stop}"
dir="${2:?folder}"
bin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)"
[ -x "$bin/initdb" ] || { echo "PostgreSQL is not installed (scripts/deps.sh --tests)" >&2; exit 1; }
# The server refuses to run as root: it runs as the postgres account then.
as() { if [ "$(id -u)" -eq 0 ]; then (cd / && su postgres -s /bin/bash -c "$*"); else bash -c "$*"; fi; }
run() {
    as "'$bin/pg_ctl' -D '$dir/data' -l '$dir/server.log' -w -o \"-k '$dir' -c listen_addresses='' -p 54329 -c fsync=off\" start >/dev/null"
}
sql() { as "'$bin/psql' -q -h '$dir' -p 54329 -U telvio -d telvio -c \"$1\" >/dev/null"; }
case "$action" in
    start)
        mkdir -p "$dir"
        [ "$(id -u)" -ne 0 ] || chown postgres "$dir"
        as "'$bin/initdb' -D '$dir/data' -A trust -U telvio --no-sync >'$dir/initdb.log' 2>&1"
        as "printf 'local all telvio trust\nlocal all all scram-sha-256\n' >'$dir/data/pg_hba.conf'"
        run
        as "'$bin/createdb' -h '$dir' -p 54329 -U telvio telvio"
        as "'$bin/createdb' -h '$dir' -p 54329 -U telvio telvio_locked"
        sql "CREATE ROLE guard LOGIN PASSWORD 'secret'; CREATE ROLE visitor LOGIN PASSWORD 'visitor'"
        sql "CREATE DATABASE telvio_guarded OWNER guard"
        echo "host=$dir port=54329 user=telvio dbname=telvio"
        ;;
    halt) as "'$bin/pg_ctl' -D '$dir/data' -m immediate -w stop >/dev/null" ;;
    resume) run ;;
    stop)
        [ -d "$dir/data" ] && as "'$bin/pg_ctl' -D '$dir/data' -m fast -w stop >/dev/null" || true
        rm -rf "$dir"
        ;;
    *) echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
esac
