#!/usr/bin/env bash
# Resource use of the workstation agent: the service palvorin-agent and the session helper
# palvorin-agent-session on an Xvfb display, against the console's agent server on
# 127.0.0.1 (bench_agent_console). Side by side, as the bare baseline, one simulated
# agent (palvorin-agent-sim: the same messages from a bare epoll loop, no sessions).
#
#   1. idle: WINDOWS windows of WINDOW_S seconds with nothing changing; CPU share of a
#      core per window (from the threads' schedstat run times) and RSS, medians;
#   2. title changes: CHANGES changes of the active window's title at random moments,
#      each timed until a session report carries it to the console.
#      A change waits for the next report, and the agent sends one every kSendShare (90 %)
#      of the interval: the latency is spread evenly up to that send period (0.9 s at 1 s),
#      so p99 and max stay just under it, within one interval.
#   3. beside them a second service that records the activity logs (Database set, SQLite):
#      its idle CPU and RSS once the sender program has written the start-up events and ended,
#      and the sender's peak RSS while it ran.
# The last line: idle_cpu_pct=... rss_mb=... title_latency_ms_p99=... (the service's figures),
# followed by its proportional and private memory, the recording service's, the sender's, the
# helper's and the baseline's figures.
#
#   bench/agent.sh            WINDOWS=6 WINDOW_S=10 CHANGES=60 bench/agent.sh
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
WINDOWS=${WINDOWS:-6}
WINDOW_S=${WINDOW_S:-10}
CHANGES=${CHANGES:-60}
INTERVAL_MS=${INTERVAL_MS:-1000}

if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
    cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
if ! log=$(cmake --build "$BUILD_DIR" --target palvorin-agent palvorin-agent-session palvorin-agent-sender palvorin-agent-sim palvorin-db bench_agent_console 2>&1); then
    echo "$log" >&2
    exit 1
fi
STAGE=$(realpath "$BUILD_DIR/palvorin")
CONSOLE=$(realpath "$BUILD_DIR/bench/bench_agent_console")

WORK=$(mktemp -d "${TMPDIR:-/tmp}/palvorin-agent-bench-XXXXXX")
PIDS=()
cleanup() {
    for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT

wait_for() {   # file, seconds
    local i
    for ((i = 0; i < $2 * 10; i++)); do [ -e "$1" ] && return 0; sleep 0.1; done
    echo "agent.sh: timed out waiting for $1" >&2
    return 1
}

"$CONSOLE" --out "$WORK" --idle-seconds $((WINDOWS * WINDOW_S + 2)) --changes "$CHANGES" \
    >"$WORK/console.out" 2>"$WORK/console.err" &
CONSOLE_PID=$!
PIDS+=("$CONSOLE_PID")
wait_for "$WORK/endpoint" 30
read -r PORT DISPLAY_NAME <"$WORK/endpoint" || true   # no final newline

cat >"$WORK/sessions.json" <<JSON
{"sessions": [{"id": "1", "user": "$(id -un)", "uid": $(id -u), "kind": "graphical", "display": "x11"}]}
JSON
cat >"$WORK/agent.conf" <<CONF
ConsoleHost=127.0.0.1
Port=$PORT
HostName=BENCHPC
Interval=$INTERVAL_MS
SessionSource=file:$WORK/sessions.json
Executor=record:$WORK/commands.log
SocketPath=$WORK/session.sock
StateDir=$WORK/state
CONF
"$STAGE/palvorin-agent" --config "$WORK/agent.conf" 2>"$WORK/agent.err" &
AGENT_PID=$!
PIDS+=("$AGENT_PID")
wait_for "$WORK/session.sock" 30
DISPLAY=$DISPLAY_NAME XDG_SESSION_TYPE=x11 "$STAGE/palvorin-agent-session" --socket "$WORK/session.sock" \
    2>"$WORK/helper.err" &
HELPER_PID=$!
PIDS+=("$HELPER_PID")
"$STAGE/palvorin-agent-sim" --agents 1 --pattern 'BASE#' --server 127.0.0.1 --port "$PORT" \
    --interval "$INTERVAL_MS" --users 1 --chat-rate 0 --quiet >/dev/null 2>&1 &
BASE_PID=$!
PIDS+=("$BASE_PID")

# The recording service: the same session, its own socket and state, a SQLite log database.
"$STAGE/palvorin-db" create --file "$WORK/logs.db" >/dev/null
cat >"$WORK/recording.conf" <<CONF
ConsoleHost=127.0.0.1
Port=$PORT
HostName=BENCHREC
Interval=$INTERVAL_MS
SessionSource=file:$WORK/sessions.json
Executor=record:$WORK/commands-rec.log
SocketPath=$WORK/rec/session.sock
StateDir=$WORK/rec/state
Database=sqlite:$WORK/logs.db
Spool=$WORK/rec/spool.db
SendInterval=200
CONF
"$STAGE/palvorin-agent" --config "$WORK/recording.conf" 2>"$WORK/recording.err" &
REC_PID=$!
PIDS+=("$REC_PID")
# The sender's peak resident memory, sampled while it runs.
(
    while kill -0 "$REC_PID" 2>/dev/null; do
        for c in $(pgrep -P "$REC_PID" 2>/dev/null); do
            awk '/^VmHWM:/ {print $2}' /proc/"$c"/status 2>/dev/null
        done
        sleep 0.05
    done >"$WORK/sender_hwm"
) &
PIDS+=("$!")

wait_for "$WORK/ready" 60
# The recording service's start-up events reach the database, and its sender ends.
for ((i = 0; i < 300; i++)); do
    rows=$(sqlite3 "$WORK/logs.db" 'SELECT COUNT(*) FROM log_service' 2>/dev/null || echo 0)
    [ "${rows:-0}" -gt 0 ] && [ -z "$(pgrep -P "$REC_PID")" ] && break
    sleep 0.1
done
[ "${rows:-0}" -gt 0 ] || { echo "agent.sh: the recording service wrote nothing" >&2; cat "$WORK/recording.err" >&2; exit 1; }
sleep 1

# Nanoseconds on a CPU, all threads of a process.
run_ns() {
    local total=0 t
    for t in /proc/"$1"/task/*/schedstat; do
        read -r ns _ <"$t" 2>/dev/null || continue
        total=$((total + ns))
    done
    echo "$total"
}
rss_kb() { awk '/^VmRSS:/ {print $2}' /proc/"$1"/status; }
# Proportional share (shared library pages divided among the processes that map them) and
# the pages this process alone holds.
pss_kb() { awk '/^Pss:/ {print $2}' /proc/"$1"/smaps_rollup; }
private_kb() { awk '/^Private_(Clean|Dirty):/ {s += $2} END {print s}' /proc/"$1"/smaps_rollup; }
median() { sort -g | awk '{v[NR] = $1} END {if (NR == 0) print 0; else if (NR % 2) print v[(NR + 1) / 2]; else printf "%.4f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

NAMES=(agent rec helper base)
declare -A CPU RSS PSS PRIV
for name in "${NAMES[@]}"; do CPU[$name]=""; RSS[$name]=""; PSS[$name]=""; PRIV[$name]=""; done
pid_of() { case $1 in agent) echo "$AGENT_PID" ;; rec) echo "$REC_PID" ;; helper) echo "$HELPER_PID" ;; base) echo "$BASE_PID" ;; esac; }
for ((w = 0; w < WINDOWS; w++)); do
    declare -A start
    t0=$(date +%s%N)
    for name in "${NAMES[@]}"; do start[$name]=$(run_ns "$(pid_of $name)"); done
    sleep "$WINDOW_S"
    t1=$(date +%s%N)
    for name in "${NAMES[@]}"; do
        pid=$(pid_of $name)
        used=$(( $(run_ns "$pid") - start[$name] ))
        CPU[$name]+="$(awk -v u="$used" -v t="$((t1 - t0))" 'BEGIN {printf "%.4f", 100 * u / t}') "
        RSS[$name]+="$(awk -v k="$(rss_kb "$pid")" 'BEGIN {printf "%.2f", k / 1024}') "
        PSS[$name]+="$(awk -v k="$(pss_kb "$pid")" 'BEGIN {printf "%.2f", k / 1024}') "
        PRIV[$name]+="$(awk -v k="$(private_kb "$pid")" 'BEGIN {printf "%.2f", k / 1024}') "
    done
done
for name in "${NAMES[@]}"; do
    cpu=$(tr ' ' '\n' <<<"${CPU[$name]}" | grep . | median)
    rss=$(tr ' ' '\n' <<<"${RSS[$name]}" | grep . | median)
    pss=$(tr ' ' '\n' <<<"${PSS[$name]}" | grep . | median)
    priv=$(tr ' ' '\n' <<<"${PRIV[$name]}" | grep . | median)
    declare "${name}_cpu=$cpu" "${name}_rss=$rss" "${name}_pss=$pss" "${name}_priv=$priv"
    echo "agent.sh: $name idle cpu % per window: ${CPU[$name]}; rss MB: ${RSS[$name]}; pss MB: ${PSS[$name]}; private MB: ${PRIV[$name]}" >&2
done

wait "$CONSOLE_PID" || { cat "$WORK/console.err" >&2; exit 1; }
latency=$(cat "$WORK/console.out")
echo "agent.sh: $latency (interval ${INTERVAL_MS} ms)" >&2
p99=$(grep -o 'title_latency_ms_p99=[0-9.]*' <<<"$latency" | cut -d= -f2)
p50=$(grep -o 'title_latency_ms_p50=[0-9.]*' <<<"$latency" | cut -d= -f2)
missed=$(grep -o 'missed=[0-9]*' <<<"$latency" | cut -d= -f2)
pmax=$(grep -o 'title_latency_ms_max=[0-9.]*' <<<"$latency" | cut -d= -f2)
shared=$(awk -v r="$agent_rss" -v p="$agent_priv" 'BEGIN {printf "%.2f", r - p}')
sender_peak=$(sort -n "$WORK/sender_hwm" | tail -1 | awk '{printf "%.2f", $1 / 1024}')
ratio=$(awk -v a="$agent_cpu" -v b="$base_cpu" 'BEGIN {if (b > 0) printf "%.2f", a / b; else print "inf"}')
echo "idle_cpu_pct=$agent_cpu rss_mb=$agent_rss title_latency_ms_p99=$p99 title_latency_ms_p50=$p50 title_latency_ms_max=$pmax interval_ms=$INTERVAL_MS missed=$missed pss_mb=$agent_pss private_mb=$agent_priv shared_mb=$shared recording_idle_cpu_pct=$rec_cpu recording_rss_mb=$rec_rss sender_peak_rss_mb=${sender_peak:-0} helper_idle_cpu_pct=$helper_cpu helper_rss_mb=$helper_rss helper_pss_mb=$helper_pss baseline_idle_cpu_pct=$base_cpu baseline_rss_mb=$base_rss baseline_pss_mb=$base_pss cpu_vs_baseline=$ratio"
