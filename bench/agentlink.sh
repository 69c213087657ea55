#!/usr/bin/env bash
# Load benchmark of the agent link: the real agent server and workstation table (loaded
# from a generated SQLite database of N workstations) against palvorin-agent-sim with N
# agents at one message per second; then, in the same run, a minimal reply server (one
# thread, epoll, fixed reply) as the physical baseline. Per N: warm-up, then the measured
# period. Prints one summary line per N on stdout; details go to stderr.
#
#   bench/agentlink.sh [N ...]                 default: 1000 5000 10000
#   BUILD_DIR=build-x WARMUP=10 DURATION=30 bench/agentlink.sh 2000
set -euo pipefail
cd "$(dirname "$0")/.."

SIZES=("$@")
[ ${#SIZES[@]} -gt 0 ] || SIZES=(1000 5000 10000)
BUILD_DIR=${BUILD_DIR:-build}
WARMUP=${WARMUP:-10}
DURATION=${DURATION:-30}
INTERVAL_MS=1000

for n in "${SIZES[@]}"; do
    [[ "$n" =~ ^[1-9][0-9]*$ ]] || { echo "agentlink.sh: not a number of agents: $n" >&2; exit 2; }
done

# Build what the benchmark needs.
if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
    cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
if ! log=$(cmake --build "$BUILD_DIR" --target palvorin-agent-sim bench_agentlink_server bench_epoll_baseline 2>&1); then
    echo "$log" >&2
    exit 1
fi
SIM=$(realpath "$BUILD_DIR/palvorin/palvorin-agent-sim")
SERVER=$(realpath "$BUILD_DIR/bench/bench_agentlink_server")
BASELINE=$(realpath "$BUILD_DIR/bench/bench_epoll_baseline")

# Every process holds one descriptor per agent, plus a few.
max=0
for n in "${SIZES[@]}"; do [ "$n" -gt "$max" ] && max=$n; done
need=$((max + 256))
if [ "$(ulimit -n)" != unlimited ] && [ "$(ulimit -n)" -lt "$need" ]; then
    hard=$(ulimit -Hn)
    if [ "$hard" != unlimited ] && [ "$hard" -lt "$need" ]; then
        echo "agentlink.sh: $max agents need $need open files; the hard limit is $hard" >&2
        exit 1
    fi
    ulimit -n "$need"
fi

WORK=$(mktemp -d "${TMPDIR:-/tmp}/palvorin-agentlink-bench-XXXXXX")
PIDS=()
cleanup() {
    for pid in "${PIDS[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${PIDS[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

CLK_TCK=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
now() { date +%s.%N; }
field() { sed -n "s/.*\b$1=\([0-9.]*\).*/\1/p" <<<"$2" | tail -1; }

# run_server NAME N DB COMMAND... : starts the server, drives it with the simulator,
# and sets RESULT to "p50 p99 max msgs_per_s cpu_pct rss_mb".
run_server() {
    local name=$1 n=$2 db=$3
    shift 3
    local portfile="$WORK/$name.port"
    rm -f "$portfile"
    "$@" --port-file "$portfile" >"$WORK/$name.out" 2>&1 &
    local server=$!
    PIDS+=("$server")
    for _ in $(seq 600); do
        [ -s "$portfile" ] && break
        kill -0 "$server" 2>/dev/null || { cat "$WORK/$name.out" >&2; echo "agentlink.sh: $name did not start" >&2; exit 1; }
        sleep 0.1
    done
    [ -s "$portfile" ] || { echo "agentlink.sh: $name did not start listening" >&2; exit 1; }
    local port
    port=$(cat "$portfile")

    "$SIM" --port "$port" --database "$db" --agents "$n" --interval "$INTERVAL_MS" \
        --warmup "$WARMUP" --duration "$DURATION" --quiet >"$WORK/$name.sim" 2>&1 &
    local sim=$!
    PIDS+=("$sim")
    sleep "$WARMUP"
    local c0 t0 c1 t1
    c0=$(cpu_ticks "$server"); t0=$(now)
    wait "$sim" || { cat "$WORK/$name.sim" >&2; echo "agentlink.sh: the simulator failed" >&2; exit 1; }
    c1=$(cpu_ticks "$server"); t1=$(now)
    local rss_kb
    rss_kb=$(awk '/^VmHWM:/ {print $2}' "/proc/$server/status")
    kill "$server"
    wait "$server" 2>/dev/null || true

    local line
    line=$(tail -1 "$WORK/$name.sim")
    local cpu
    cpu=$(awk -v a="$c0" -v b="$c1" -v t0="$t0" -v t1="$t1" -v hz="$CLK_TCK" \
        'BEGIN { printf "%.1f", 100 * (b - a) / hz / (t1 - t0) }')
    RESULT="$(field p50_ms "$line") $(field p99_ms "$line") $(field max_ms "$line") $(field msgs_per_s "$line") $cpu $((rss_kb / 1024))"
    echo "  $name: $line cpu_pct=$cpu rss_mb=$((rss_kb / 1024))" >&2
    if [ "$name" = agentlink ]; then
        echo "  $name: $(tail -1 "$WORK/$name.out")" >&2
    fi
}

for n in "${SIZES[@]}"; do
    db="$WORK/puestos-$n.db"
    "$SERVER" --generate "$n" --database "$db"
    echo "agents=$n: agent link (warm-up ${WARMUP} s, measured ${DURATION} s)..." >&2
    run_server agentlink "$n" "$db" "$SERVER" --database "$db" --interval "$INTERVAL_MS"
    read -r p50 p99 pmax rate cpu rss <<<"$RESULT"
    echo "agents=$n: epoll baseline..." >&2
    run_server baseline "$n" "$db" "$BASELINE"
    read -r bp50 bp99 bpmax brate bcpu brss <<<"$RESULT"
    echo "  baseline: p50_ms=$bp50 p99_ms=$bp99 max_ms=$bpmax msgs_per_s=$brate cpu_pct=$bcpu rss_mb=$brss" >&2
    echo "  agent link: msgs_per_s=$rate max_ms=$pmax" >&2
    ratio=$(awk -v a="$cpu" -v b="$bcpu" 'BEGIN { if (b > 0) printf "%.1f", a / b; else print "inf" }')
    printf 'agents=%s p50_ms=%s p99_ms=%s cpu_pct=%.0f rss_mb=%s baseline_cpu_pct=%.0f cpu_ratio=%s\n' \
        "$n" "$p50" "$p99" "$cpu" "$rss" "$bcpu" "$ratio"
    rm -f "$db"
done
