# Throwaway PostgreSQL cluster for the benchmarks, sourced by them. The caller sets WORK (a
# temporary folder it deletes) and may set PG_EXTRA_CONF (more postgresql.conf lines). The
# cluster lives in $WORK/pgdata, listens on a free loopback port and on a socket in $WORK, runs
# with fsync off, and is stopped by pg_cluster_stop (call it from the caller's EXIT trap).

PGDATA_DIR="$WORK/pgdata"
PG_STARTED=0
PG_BIN=""
PG_PORT=""

as_postgres() {
    if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

free_port() { # a loopback port nobody answers on
    local port
    for _ in $(seq 50); do
        port=$((20000 + RANDOM % 40000))
        if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
            echo "$port"
            return 0
        fi
    done
    echo "$(basename "$0"): no free loopback port" >&2
    return 1
}

pg_cluster_start() {
    PG_BIN=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
    [ -n "$PG_BIN" ] || { echo "$(basename "$0"): PostgreSQL is not installed" >&2; return 1; }
    [ "$(id -u)" -ne 0 ] || chown postgres:postgres "$WORK"
    as_postgres "$PG_BIN/initdb" -D "$PGDATA_DIR" -A trust -U postgres --no-sync -E UTF8 --locale=C.UTF-8 >/dev/null
    # Another server may take the port between the probe and the start: try a few.
    local attempt
    for attempt in 1 2 3; do
        PG_PORT=$(free_port)
        cat >"$PGDATA_DIR/postgresql.auto.conf" <<CONF
port = $PG_PORT
listen_addresses = '127.0.0.1'
unix_socket_directories = '$WORK'
fsync = off
synchronous_commit = off
full_page_writes = off
${PG_EXTRA_CONF:-}
CONF
        [ "$(id -u)" -ne 0 ] || chown postgres:postgres "$PGDATA_DIR/postgresql.auto.conf"
        if as_postgres "$PG_BIN/pg_ctl" -D "$PGDATA_DIR" -l "$WORK/pg.log" -w -t 60 start >/dev/null; then
            PG_STARTED=1
            return 0
        fi
        if [ "$attempt" -eq 3 ]; then
            tail -5 "$WORK/pg.log" >&2
            return 1
        fi
    done
}

pg_cluster_stop() {
    if [ "$PG_STARTED" -eq 1 ]; then
        as_postgres "$PG_BIN/pg_ctl" -D "$PGDATA_DIR" -m immediate -w stop >/dev/null 2>&1 || true
        PG_STARTED=0
    fi
}
