#!/usr/bin/env bash
# A throwaway PostgreSQL server for the tests, in a folder of its own, reached through a Unix
# socket in that folder only (no TCP port, nothing left running elsewhere).
#   scripts/pg-server.sh start DIR   prints the connection string of its empty database "telvio"
#   scripts/pg-server.sh stop DIR    stops it and removes DIR
set -euo pipefail
action="${1:?start or stop}"
dir="${2:?folder}"
bin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)"
[ -x "$bin/initdb" ] || { echo "PostgreSQL is not installed (scripts/deps.sh --tests)" >&2; exit 1; }
# The server refuses to run as root: it runs as the postgres account then.
as() { if [ "$(id -u)" -eq 0 ]; then (cd / && su postgres -s /bin/bash -c "$*"); else bash -c "$*"; fi; }
case "$action" in
    start)
        mkdir -p "$dir"
        [ "$(id -u)" -ne 0 ] || chown postgres "$dir"
        as "'$bin/initdb' -D '$dir/data' -A trust -U telvio --no-sync >'$dir/initdb.log' 2>&1"
        as "'$bin/pg_ctl' -D '$dir/data' -l '$dir/server.log' -w -o \"-k '$dir' -c listen_addresses='' -p 54329 -c fsync=off\" start >/dev/null"
        as "'$bin/createdb' -h '$dir' -p 54329 -U telvio telvio"
        echo "host=$dir port=54329 user=telvio dbname=telvio"
        ;;
    stop)
        [ -d "$dir/data" ] && as "'$bin/pg_ctl' -D '$dir/data' -m fast -w stop >/dev/null" || true
        rm -rf "$dir"
        ;;
    *) echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
esac
