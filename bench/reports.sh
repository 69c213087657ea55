#!/usr/bin/env bash
# The sixteen reports on demo databases of SIZES log rows, on SQLite and on PostgreSQL: for a
# 7-day and a 30-day period, the program's time from run start to first screen and to all
# rows fetched (palvorin-reports export --format time, in-process), and the bare statement
# through the database's own client (sqlite3, psql; same SQL text, rows to /dev/null).
# Each case runs once to warm up, then RUNS times; the figures are the medians. Prints the
# ratios; the last line sums up the worst ratio of the rankings and the worst times.
#
# Then a large exclusion list: FILTER_ENTRIES web domains (default 100000: synthetic ones plus
# about half of the log's own) stored as exceptions of the web reports, in mode "exclude" and
# "keep only"; reports 1 and 0 over 7 days, the program against the bare filtered statement
# and the bare statement without the filter.
#
#   bench/reports.sh [SIZES] [BACKENDS]   e.g. bench/reports.sh "1000000 10000000" "sqlite postgresql"
#   RUNS=5 bench/reports.sh               measured runs per case (default 3)
#   REPORTS="1 5" bench/reports.sh        reports of the first table (default all sixteen)
#   FILTER_ENTRIES=0 bench/reports.sh     no large-filter case
#   BUILD_DIR=build-x bench/reports.sh
#   BENCH_DATA=dir                        where the SQLite databases are cached (default build/bench-data)
# SQLite databases take a while to create at 10M rows: they are kept and reused. PostgreSQL
# runs in a throwaway cluster (temporary folder, free loopback port, fsync off) that the
# script starts, fills and analyses, and stops and deletes on exit.
# Other benchmarks on the machine skew the figures: run it under the shared lock, e.g.
#   flock /tmp/palvorin-bench.lock bench/reports.sh
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
SIZES=${1:-"1000000 10000000"}
BACKENDS=${2:-"sqlite postgresql"}
RUNS=${RUNS:-3}
REPORTS=${REPORTS:-$(seq 0 15)}
FILTER_ENTRIES=${FILTER_ENTRIES:-100000}
BUILD_DIR=${BUILD_DIR:-build}
CACHE=${BENCH_DATA:-$ROOT/build/bench-data}
UNTIL="2024-06-30 23:59:59"
LAST_DAY=2024-06-30

[ -f "$BUILD_DIR/build.ninja" ] || cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" --target palvorin-reports palvorin-db stage_data >/dev/null
STAGE=$(realpath "$BUILD_DIR/palvorin")
mkdir -p "$CACHE"

WORK=$(mktemp -d "${TMPDIR:-/tmp}/palvorin-reports-bench-XXXXXX")
# shellcheck source=bench/pg_cluster.sh
PG_EXTRA_CONF="shared_buffers = 512MB"
. bench/pg_cluster.sh

cleanup() {
    pg_cluster_stop
    rm -rf "$WORK"
}
trap cleanup EXIT

now() { date +%s%N; }

median() { # numbers as arguments
    printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

start_postgres() {
    pg_cluster_start
}

psql_bench() { # database, then psql arguments
    local db=$1
    shift
    "$PG_BIN/psql" -X -h 127.0.0.1 -p "$PG_PORT" -U postgres -d "$db" -qAt "$@"
}

# The database of one backend and size, and the program folder ("home") whose config.ini
# remembers it. Sets DB (SQLite file or PostgreSQL database name) and HOME_DIR.
prepare() { # backend size
    local backend=$1 size=$2
    HOME_DIR="$WORK/home-$backend-$size"
    mkdir -p "$HOME_DIR/database"
    cp -r "$STAGE/language" "$HOME_DIR/"
    if [ "$backend" = sqlite ]; then
        DB="$CACHE/sqlite-$size.db"
        if [ ! -f "$DB" ]; then
            echo "creating $DB ..." >&2
            rm -f "$DB.tmp"
            "$STAGE/palvorin-db" create --file "$DB.tmp" >/dev/null
            "$STAGE/palvorin-db" demo --file "$DB.tmp" --log-rows "$size" --days 180 --seed 7 --until "$UNTIL" >/dev/null
            mv "$DB.tmp" "$DB"
        fi
        printf '[CONNECTION]\nTYPE=0\n\n[DBOFILES]\n%s=\n\n[OPERATOR]\nADMIN=\n' "$DB" >"$HOME_DIR/database/config.ini"
        sqlite3 "$DB" "SELECT count(*) FROM LOG_HTTP" >/dev/null   # into the file cache
    else
        [ "$PG_STARTED" -eq 1 ] || start_postgres
        DB="bench_$size"
        echo "creating PostgreSQL database $DB ..." >&2
        psql_bench postgres -c "CREATE DATABASE $DB" >/dev/null
        local conninfo="host=127.0.0.1 port=$PG_PORT dbname=$DB user=postgres"
        "$STAGE/palvorin-db" create --pg "$conninfo" >/dev/null
        "$STAGE/palvorin-db" demo --pg "$conninfo" --log-rows "$size" --days 180 --seed 7 --until "$UNTIL" >/dev/null
        psql_bench "$DB" -c "VACUUM (ANALYZE)" >/dev/null
        printf '[CONNECTION]\nTYPE=1\n\n[SERVERS]\n127.0.0.1:%s=\n\n[DATABASES]\n%s=\n\n[AUTHENTICATION]\nTYPE=1\n\n[USERS]\npostgres=\n\n[PWD]\npostgres=\n\n[OPERATOR]\nADMIN=\n' \
            "$PG_PORT" "$DB" >"$HOME_DIR/database/config.ini"
    fi
}

bare() { # backend sql: milliseconds
    local t0 t1
    t0=$(now)
    if [ "$1" = sqlite ]; then
        sqlite3 "$DB" "$2" >/dev/null
    else
        psql_bench "$DB" -c "$2" >/dev/null
    fi
    t1=$(now)
    echo $(( (t1 - t0) / 1000000 ))
}

run_sql() { # backend sql: runs it, output dropped
    if [ "$1" = sqlite ]; then
        sqlite3 "$DB" "$2" >/dev/null
    else
        psql_bench "$DB" -c "$2" >/dev/null
    fi
}

query_value() { # backend sql: the first value
    if [ "$1" = sqlite ]; then
        sqlite3 "$DB" "$2"
    else
        psql_bench "$DB" -c "$2"
    fi
}

# Stores FILTER_ENTRIES exceptions of the web reports and measures reports 1 and 0 with them.
filter_case() { # backend size
    local backend=$1 size=$2 true=1
    [ "$FILTER_ENTRIES" -gt 0 ] || return 0
    if [ "$backend" = sqlite ]; then
        # A copy: the cached database stays without exceptions.
        cp "$DB" "$WORK/filters.db"
        DB="$WORK/filters.db"
        printf '[CONNECTION]\nTYPE=0\n\n[DBOFILES]\n%s=\n\n[OPERATOR]\nADMIN=\n' "$DB" >"$HOME_DIR/database/config.ini"
    else
        true=true
    fi
    local from report mode args plain sql line b p first all rows
    from=$(date -d "$LAST_DAY - 6 days" +%F)
    declare -A plain_sql
    for report in 1 0; do
        plain_sql[$report]=$(PALVORIN_HOME="$HOME_DIR" "$STAGE/palvorin-reports" export --report "$report" --from "$from" --to "$LAST_DAY" --format sql)
    done
    local real=$((FILTER_ENTRIES / 2))
    if [ "$backend" = sqlite ]; then
        run_sql sqlite "INSERT INTO FILTERS (TYPE, HTTP) SELECT DISTINCT 0, DOMINIO FROM LOG_HTTP WHERE DOMINIO IS NOT NULL AND length(DOMINIO) % 2 = 0 LIMIT $real;
            WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $FILTER_ENTRIES - (SELECT COUNT(*) FROM FILTERS))
            INSERT INTO FILTERS (TYPE, HTTP) SELECT 0, 'filter-' || i || '.example' FROM n;"
    else
        run_sql postgresql "INSERT INTO FILTERS (TYPE, HTTP) SELECT 0, d FROM (SELECT DISTINCT DOMINIO AS d FROM LOG_HTTP WHERE DOMINIO IS NOT NULL AND length(DOMINIO) % 2 = 0 LIMIT $real) x"
        run_sql postgresql "INSERT INTO FILTERS (TYPE, HTTP) SELECT 0, 'filter-' || i || '.example' FROM generate_series(1, $FILTER_ENTRIES - (SELECT COUNT(*) FROM FILTERS)) i"
        run_sql postgresql "ANALYZE FILTERS"
    fi
    local entries
    entries=$(query_value "$backend" "SELECT COUNT(*) FROM FILTERS WHERE TYPE = 0")
    printf "\n%-10s %-9s %-8s %8s %6s %9s %10s %10s %10s %10s %7s %7s\n" backend rows filter entries report result first_ms all_ms bare_ms nofilt_ms ratio cost
    for mode in 0 1; do
        run_sql "$backend" "UPDATE opciones SET activate_filter_http = $true, type_filter_http = $mode"
        for report in 1 0; do
            args=(export --report "$report" --from "$from" --to "$LAST_DAY")
            sql=$(PALVORIN_HOME="$HOME_DIR" "$STAGE/palvorin-reports" "${args[@]}" --format sql)
            plain=${plain_sql[$report]}
            bare "$backend" "$sql" >/dev/null
            bare "$backend" "$plain" >/dev/null
            PALVORIN_HOME="$HOME_DIR" "$STAGE/palvorin-reports" "${args[@]}" --format time >/dev/null
            local bares=() plains=() firsts=() alls=()
            for _ in $(seq "$RUNS"); do
                bares+=("$(bare "$backend" "$sql")")
                plains+=("$(bare "$backend" "$plain")")
                line=$(PALVORIN_HOME="$HOME_DIR" "$STAGE/palvorin-reports" "${args[@]}" --format time)
                firsts+=("$(field first_ms "$line")")
                alls+=("$(field all_ms "$line")")
                rows=$(field rows "$line")
            done
            b=$(median "${bares[@]}"); p=$(median "${plains[@]}"); first=$(median "${firsts[@]}"); all=$(median "${alls[@]}")
            local ratio cost
            ratio=$(awk -v a="$all" -v b="$b" 'BEGIN { printf "%.2f", a / (b < 1 ? 1 : b) }')
            cost=$(awk -v a="$b" -v b="$p" 'BEGIN { printf "%.2f", a / (b < 1 ? 1 : b) }')
            local name
            name=$([ "$mode" = 0 ] && echo exclude || echo keeponly)
            printf "%-10s %-9s %-8s %8s %6s %9s %10s %10s %10s %10s %7s %7s\n" "$backend" "$size" "$name" "$entries" "$report" "$rows" "$first" "$all" "$b" "$p" "$ratio" "$cost"
            filter_summary+=" ${backend}_${size}_${name}_r${report}_first_ms=$first ${backend}_${size}_${name}_r${report}_program_vs_bare=$ratio ${backend}_${size}_${name}_r${report}_filtered_vs_unfiltered=$cost"
        done
    done
    run_sql "$backend" "UPDATE opciones SET activate_filter_http = $([ "$backend" = sqlite ] && echo 0 || echo false)"
}

field() { # name line
    sed -E "s/.*$1=([0-9.]+).*/\\1/" <<<"$2"
}

greater() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

filter_summary=""
declare -A worst_ratio worst_ratio_at worst_first worst_first_at worst_week worst_week_at
printf "%-10s %-9s %-6s %6s %9s %10s %10s %10s %7s\n" backend rows period report result first_ms all_ms bare_ms ratio
for backend in $BACKENDS; do
    case $backend in
        sqlite) command -v sqlite3 >/dev/null || { echo "reports.sh: the sqlite3 client is missing (apt-get install sqlite3)" >&2; exit 1; } ;;
        postgresql) ;;
        *) echo "reports.sh: unknown backend $backend" >&2; exit 2 ;;
    esac
    worst_ratio[$backend]=0; worst_first[$backend]=0; worst_week[$backend]=0
    for size in $SIZES; do
        prepare "$backend" "$size"
        for days in 7 30; do
            from=$(date -d "$LAST_DAY - $((days - 1)) days" +%F)
            for report in $REPORTS; do
                args=(export --report "$report" --from "$from" --to "$LAST_DAY")
                sql=$(PALVORIN_HOME="$HOME_DIR" "$STAGE/palvorin-reports" "${args[@]}" --format sql)
                bare "$backend" "$sql" >/dev/null
                PALVORIN_HOME="$HOME_DIR" "$STAGE/palvorin-reports" "${args[@]}" --format time >/dev/null
                bares=(); firsts=(); alls=()
                for _ in $(seq "$RUNS"); do
                    bares+=("$(bare "$backend" "$sql")")
                    line=$(PALVORIN_HOME="$HOME_DIR" "$STAGE/palvorin-reports" "${args[@]}" --format time)
                    firsts+=("$(field first_ms "$line")")
                    alls+=("$(field all_ms "$line")")
                    rows=$(field rows "$line")
                done
                b=$(median "${bares[@]}"); first=$(median "${firsts[@]}"); all=$(median "${alls[@]}")
                ratio=$(awk -v a="$all" -v b="$b" 'BEGIN { printf "%.2f", a / (b < 1 ? 1 : b) }')
                printf "%-10s %-9s %-6s %6s %9s %10s %10s %10s %7s\n" "$backend" "$size" "${days}d" "$report" "$rows" "$first" "$all" "$b" "$ratio"
                at="report $report ${days}d ${size}"
                case $report in
                0|4|7|9)
                    if greater "$ratio" "${worst_ratio[$backend]}"; then worst_ratio[$backend]=$ratio; worst_ratio_at[$backend]=$at; fi ;;
                *)
                    if greater "$first" "${worst_first[$backend]}"; then worst_first[$backend]=$first; worst_first_at[$backend]=$at; fi ;;
                esac
                if [ "$days" = 7 ] && greater "$all" "${worst_week[$backend]}"; then
                    worst_week[$backend]=$all; worst_week_at[$backend]="report $report ${size}"; fi
            done
        done
        filter_case "$backend" "$size"
        [ "$backend" = sqlite ] || psql_bench postgres -c "DROP DATABASE $DB" >/dev/null
    done
done
# One line of key=value pairs (places as report_period_size, blanks as underscores).
summary="SUMMARY runs=$RUNS"
for backend in $BACKENDS; do
    at=${worst_ratio_at[$backend]:-none}; fat=${worst_first_at[$backend]:-none}; wat=${worst_week_at[$backend]:-none}
    summary+=" ${backend}_rankings_worst_ratio=${worst_ratio[$backend]} ${backend}_rankings_worst_at=${at// /_}"
    summary+=" ${backend}_first_screen_worst_ms=${worst_first[$backend]} ${backend}_first_screen_worst_at=${fat// /_}"
    summary+=" ${backend}_7day_all_worst_ms=${worst_week[$backend]} ${backend}_7day_all_worst_at=${wat// /_}"
done
echo "$summary$filter_summary goal_rankings_ratio=1.2 goal_first_screen_ms=200 goal_sqlite_7day_ms=1000"
