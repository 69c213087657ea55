#!/usr/bin/env bash
# The sixteen reports on demo databases of SIZES log rows (SQLite): for a 7-day and a 30-day
# period, the program's time from run start to first screen and to all rows fetched
# (palvorin-reports export --format time, in-process), and the bare statement through the
# sqlite3 command-line client (same SQL text, rows written to /dev/null). Prints the ratios;
# the last line sums up the worst ratio of the rankings and the worst times.
#
#   bench/reports.sh [SIZES]          e.g. bench/reports.sh "1000000 10000000"
#   BUILD_DIR=build-x bench/reports.sh
#   BENCH_DATA=dir                    where the databases are cached (default build/bench-data)
# Databases take minutes to create at 10M rows: they are kept and reused.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
SIZES=${1:-1000000}
BUILD_DIR=${BUILD_DIR:-build}
CACHE=${BENCH_DATA:-$ROOT/build/bench-data}
UNTIL="2024-06-30 23:59:59"

[ -f "$BUILD_DIR/build.ninja" ] || cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" --target palvorin-reports palvorin-db stage_data >/dev/null
STAGE=$(realpath "$BUILD_DIR/palvorin")
command -v sqlite3 >/dev/null || { echo "reports.sh: the sqlite3 client is missing (apt-get install sqlite3)" >&2; exit 1; }
mkdir -p "$CACHE"

WORK=$(mktemp -d "${TMPDIR:-/tmp}/palvorin-reports-bench-XXXXXX")
trap 'rm -rf "$WORK"' EXIT
now() { date +%s%N; }

worst_ratio=0; worst_ratio_at=""; worst_first=0; worst_first_at=""; worst_week=0; worst_week_at=""
printf "%-9s %-6s %6s %9s %10s %10s %10s %7s\n" rows period report result first_ms all_ms bare_ms ratio
for size in $SIZES; do
    db="$CACHE/sqlite-$size.db"
    if [ ! -f "$db" ]; then
        echo "creating $db ..." >&2
        "$STAGE/palvorin-db" create --file "$db.tmp" >/dev/null
        "$STAGE/palvorin-db" demo --file "$db.tmp" --log-rows "$size" --days 180 --seed 7 --until "$UNTIL" >/dev/null
        mv "$db.tmp" "$db"
    fi
    home="$WORK/home-$size"
    mkdir -p "$home/database"
    cp -r "$STAGE/language" "$home/"
    printf '[CONNECTION]\nTYPE=0\n\n[DBOFILES]\n%s=\n\n[OPERATOR]\nADMIN=\n' "$db" > "$home/database/config.ini"
    sqlite3 "$db" "SELECT count(*) FROM LOG_HTTP" >/dev/null   # warm the file cache
    for days in 7 30; do
        to=2024-06-30
        from=$(date -d "$to - $((days - 1)) days" +%F)
        for report in $(seq 0 15); do
            args=(export --report "$report" --from "$from" --to "$to")
            sql=$(PALVORIN_HOME="$home" "$STAGE/palvorin-reports" "${args[@]}" --format sql)
            t0=$(now); sqlite3 "$db" "$sql" >/dev/null; t1=$(now)
            bare=$(( (t1 - t0) / 1000000 ))
            line=$(PALVORIN_HOME="$home" "$STAGE/palvorin-reports" "${args[@]}" --format time)
            first=$(sed -E 's/.*first_ms=([0-9.]+).*/\1/' <<<"$line")
            all=$(sed -E 's/.*all_ms=([0-9.]+).*/\1/' <<<"$line")
            rows=$(sed -E 's/.*rows=([0-9]+).*/\1/' <<<"$line")
            ratio=$(awk -v a="$all" -v b="$bare" 'BEGIN { printf "%.2f", a / (b < 1 ? 1 : b) }')
            printf "%-9s %-6s %6s %9s %10s %10s %10s %7s\n" "$size" "${days}d" "$report" "$rows" "$first" "$all" "$bare" "$ratio"
            case $report in
            0|4|7|9)
                if awk -v r="$ratio" -v w="$worst_ratio" 'BEGIN { exit !(r > w) }'; then
                    worst_ratio=$ratio; worst_ratio_at="report $report ${days}d ${size}"; fi ;;
            *)
                if awk -v f="$first" -v w="$worst_first" 'BEGIN { exit !(f > w) }'; then
                    worst_first=$first; worst_first_at="report $report ${days}d ${size}"; fi ;;
            esac
            if [ "$days" = 7 ] && awk -v a="$all" -v w="$worst_week" 'BEGIN { exit !(a > w) }'; then
                worst_week=$all; worst_week_at="report $report ${size}"; fi
        done
    done
done
echo "SUMMARY rankings worst program/bare ratio ${worst_ratio}x ($worst_ratio_at; goal <= 1.2x); log reports worst first screen ${worst_first} ms ($worst_first_at; goal < 200 ms); worst 7-day all rows ${worst_week} ms ($worst_week_at; goal < 1000 ms)"
