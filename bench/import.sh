#!/usr/bin/env bash
# Speed of "palvorin-db import" into a SQLite file: a synthetic Squid access.log and CUPS
# page_log of LINES lines each, imported into a copy of a small demo database (its
# workstations and sessions name the clients), against "palvorin-db demo" writing as many
# rows into a fresh database, side by side. The bare baseline is the sqlite3 shell loading the
# very rows the squid import writes (from a CSV file made once before the runs) into the same
# copy of the database, with the same index and triggers and the same durable commit: the
# writes alone, without reading the log. Medians of RUNS runs, wall-clock time of the whole
# command (start-up included), and the same per CPU second. The last line is the summary;
# ratio = demo rows/s divided by squid lines/s (below 2 is the goal; below 1, the importer is
# the faster); bare_ratio = bare rows/s divided by squid lines/s.
#
#   bench/import.sh [LINES] [RUNS]          default 500000 lines, 3 runs
#   BUILD_DIR=build-x bench/import.sh       the build whose staged palvorin-db is used
set -euo pipefail
cd "$(dirname "$0")/.."

LINES=${1:-500000}
RUNS=${2:-3}
BUILD_DIR=${BUILD_DIR:-build}
if [ ! -x "$BUILD_DIR/palvorin/palvorin-db" ]; then
    cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$BUILD_DIR" --target palvorin-db -j2 >/dev/null
fi
TOOL=$(realpath "$BUILD_DIR/palvorin/palvorin-db")

WORK=$(mktemp -d "${TMPDIR:-/tmp}/palvorin-import-bench-XXXXXX")
trap 'rm -rf "$WORK"' EXIT

# Runs a command; appends "lines/s by the clock" to $WORK/$1 and "lines/s of CPU time (user +
# system)" to $WORK/$1.cpu. On a machine shared with other work the second is the steadier one.
timed() {
    local name=$1 times
    shift
    times=$( { TIMEFORMAT='%R %U %S'; time "$@" >/dev/null 2>&1; } 2>&1 )
    awk -v n="$LINES" -v t="$times" 'BEGIN { split(t, f, " "); printf "%.0f\n", n / f[1] }' >>"$WORK/$name"
    awk -v n="$LINES" -v t="$times" 'BEGIN { split(t, f, " "); printf "%.0f\n", n / (f[2] + f[3]) }' >>"$WORK/$name.cpu"
}
seconds_now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { print b - a }'; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Two days of log lines ending now from the demo's 24 workstations (their puestos.ip; never resolved):
# three users in eight unknown to the proxy, CONNECTs, refusals.
awk -v n="$LINES" -v t0="$(($(date +%s) - 2 * 86400))" 'BEGIN {
    srand(7); t = t0
    split("alice bob carla dario elena - - -", users, " ")
    split("www.google.es www.youtube.com es.wikipedia.org www.marca.com cdn.example.net", domains, " ")
    for (i = 0; i < n; i++) {
        t += (i % 3 == 0); u = users[int(rand() * 8) + 1]; d = domains[int(rand() * 5) + 1]
        ip = "192.168.10." (int(rand() * 24) + 101)
        if (i % 50 == 0)
            printf "%d.%03d %6d %s TCP_DENIED/403 3900 GET http://%s/blocked %s HIER_NONE/- text/html\n", t, i % 1000, 0, ip, d, u
        else if (i % 7 == 0)
            printf "%d.%03d %6d %s TCP_TUNNEL/200 %d CONNECT %s:443 %s HIER_DIRECT/127.0.0.1 -\n", t, i % 1000, int(rand() * 900), ip, int(rand() * 90000), d, u
        else
            printf "%d.%03d %6d %s TCP_MISS/200 %d GET http://%s/path/%d/index.html?q=%d %s HIER_DIRECT/127.0.0.1 text/html\n", t, i % 1000, int(rand() * 900), ip, int(rand() * 90000), d, i % 977, i, u
    }
}' >"$WORK/access.log"

# Print jobs of one to six pages, one or two copies, on four printers.
awk -v n="$LINES" -v t0="$(($(date +%s) - 2 * 86400))" 'BEGIN {
    srand(11); t = t0; job = 1; lines = 0
    split("Laser1 Laser2 Color1 Aula3", printers, " ")
    split("Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec", months, " ")
    while (lines < n) {
        p = printers[int(rand() * 4) + 1]; pages = int(rand() * 6) + 1; copies = int(rand() * 2) + 1
        host = "192.168.10." (int(rand() * 24) + 101)
        for (page = 1; page <= pages && lines < n; page++) {
            t += 2
            s = strftime("%d/%m/%Y:%H:%M:%S", t, 1)
            split(s, f, "/")
            printf "%s user%d %d [%s/%s/%s +0000] %d %d - %s Documento %d.pdf iso_a4 one-sided\n", p, job % 40, job, f[1], months[f[2] + 0], f[3], page, copies, host, job
            lines++
        }
        job++
    }
}' >"$WORK/page_log"

"$TOOL" create --file "$WORK/base.db" --admin-password bench >/dev/null 2>&1
"$TOOL" demo --file "$WORK/base.db" --log-rows 20000 --seed 1 >/dev/null

# The rows the squid import writes, for the bare baseline (and the check that every line became one).
base_max=$(sqlite3 "$WORK/base.db" "SELECT coalesce(max(ID), 0) FROM LOG_HTTP")
cp "$WORK/base.db" "$WORK/rows.db"
"$TOOL" import squid --file "$WORK/rows.db" --no-resolve "$WORK/access.log" >/dev/null
sqlite3 -csv -header "$WORK/rows.db" \
    "SELECT USUARIO, EQUIPO, DATE, DOMINIO, URL, ESTADO FROM LOG_HTTP WHERE ID > $base_max ORDER BY ID" >"$WORK/rows.csv"
written=$(($(wc -l <"$WORK/rows.csv") - 1))
[ "$written" -eq "$LINES" ] || { echo "import.sh: the squid import wrote $written rows of $LINES lines" >&2; exit 1; }
rm -f "$WORK/rows.db"
printf '%s\n' '.bail on' '.import --csv --schema temp rows.csv bare_rows' \
    'INSERT INTO LOG_HTTP (USUARIO, EQUIPO, DATE, DOMINIO, URL, ESTADO) SELECT * FROM temp.bare_rows;' >"$WORK/bare.sql"
bare_load() { (cd "$WORK" && sqlite3 run.db <bare.sql); }

# Reading the lines and nothing else, for scale.
t0=$(seconds_now); wc -l "$WORK/access.log" >/dev/null; t1=$(seconds_now)
read_rate=$(awk -v n="$LINES" -v s="$(elapsed "$t0" "$t1")" 'BEGIN { printf "%.0f", n / s }')

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
for name in squid cups bare demo; do : >"$WORK/$name"; : >"$WORK/$name.cpu"; done
for run in $(seq "$RUNS"); do
    for kind in squid cups; do
        cp "$WORK/base.db" "$WORK/run.db"
        log=$([ "$kind" = squid ] && echo "$WORK/access.log" || echo "$WORK/page_log")
        timed "$kind" "$TOOL" import "$kind" --file "$WORK/run.db" --no-resolve "$log"
    done
    cp "$WORK/base.db" "$WORK/run.db"
    timed bare bare_load
    rm -f "$WORK/demo.db"
    "$TOOL" create --file "$WORK/demo.db" --admin-password bench >/dev/null 2>&1
    timed demo "$TOOL" demo --file "$WORK/demo.db" --log-rows "$LINES" --seed "$run"
    echo "run $run: squid $(tail -1 "$WORK/squid") lines/s, cups $(tail -1 "$WORK/cups") lines/s," \
         "bare $(tail -1 "$WORK/bare") rows/s, demo $(tail -1 "$WORK/demo") rows/s" \
         "(per CPU second: $(tail -1 "$WORK/squid.cpu"), $(tail -1 "$WORK/cups.cpu"), $(tail -1 "$WORK/bare.cpu")," \
         "$(tail -1 "$WORK/demo.cpu"))"
done

for name in squid cups bare demo; do
    declare "$name=$(median <"$WORK/$name")"
    declare "${name}_cpu=$(median <"$WORK/$name.cpu")"
done
echo "$LINES lines per log, $RUNS runs, medians below; wc -l reads $read_rate lines/s;" \
     "bare = the sqlite3 shell loading the squid import's rows from CSV"
echo "per CPU second (user + system): squid $squid_cpu cups $cups_cpu bare $bare_cpu demo $demo_cpu" \
     "ratio $(ratio "$demo_cpu" "$squid_cpu") bare_ratio $(ratio "$bare_cpu" "$squid_cpu")"
echo "squid_lines_per_s=$squid cups_lines_per_s=$cups demo_rows_per_s=$demo ratio=$(ratio "$demo" "$squid")" \
     "bare_rows_per_s=$bare bare_ratio=$(ratio "$bare" "$squid")"
