#!/usr/bin/env bash
# Figures of "palvorin-db demo --log-rows N" on SQLite and on PostgreSQL: rows per second
# and database size. The PostgreSQL cluster is a throwaway one (temporary folder, free
# loopback port, socket in the folder, fsync off) stopped and deleted on exit.
#
#   bench/demo.sh [ROWS] [BACKENDS]        e.g. bench/demo.sh 10000000 "sqlite postgresql"
#   BUILD_DIR=build-x bench/demo.sh        the build whose staged palvorin-db is used
set -euo pipefail
cd "$(dirname "$0")/.."

ROWS=${1:-1000000}
BACKENDS=${2:-"sqlite postgresql"}
BUILD_DIR=${BUILD_DIR:-build}
TOOL=$(realpath "$BUILD_DIR/palvorin/palvorin-db")
[ -x "$TOOL" ] || { echo "demo.sh: build first: $TOOL is missing" >&2; exit 1; }

WORK=$(mktemp -d "${TMPDIR:-/tmp}/palvorin-demo-bench-XXXXXX")
# shellcheck source=bench/pg_cluster.sh
. bench/pg_cluster.sh

cleanup() {
    pg_cluster_stop
    rm -rf "$WORK"
}
trap cleanup EXIT

seconds_now() { date +%s.%N; }

report() { # backend seconds bytes
    awk -v b="$1" -v s="$2" -v n="$ROWS" -v sz="$3" 'BEGIN {
        printf "%-10s %12d rows  %8.1f s  %10.0f rows/s  %8.1f MB\n", b, n, s, n / s, sz / 1048576 }'
}

bench_sqlite() {
    local db="$WORK/sql_plv_2009.db"
    "$TOOL" create --file "$db" --admin-password bench >/dev/null
    local t0 t1
    t0=$(seconds_now)
    "$TOOL" demo --file "$db" --log-rows "$ROWS" --seed 1 >/dev/null
    t1=$(seconds_now)
    report SQLite "$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')" "$(stat -c %s "$db")"
}

start_postgres() {
    pg_cluster_start
    "$PG_BIN/psql" -h 127.0.0.1 -p "$PG_PORT" -U postgres -d postgres -qAt -c 'CREATE DATABASE bench' >/dev/null
}

bench_postgresql() {
    start_postgres
    local conninfo="host=127.0.0.1 port=$PG_PORT dbname=bench user=postgres"
    "$TOOL" create --pg "$conninfo" --admin-password bench >/dev/null
    local t0 t1
    t0=$(seconds_now)
    "$TOOL" demo --pg "$conninfo" --log-rows "$ROWS" --seed 1 >/dev/null
    t1=$(seconds_now)
    local bytes
    bytes=$("$PG_BIN/psql" -h 127.0.0.1 -p "$PG_PORT" -U postgres -d bench -qAt \
        -c "SELECT pg_database_size('bench')")
    report PostgreSQL "$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')" "$bytes"
}

for backend in $BACKENDS; do
    case $backend in
        sqlite) bench_sqlite ;;
        postgresql) bench_postgresql ;;
        *) echo "demo.sh: unknown backend $backend" >&2; exit 2 ;;
    esac
done
