#!/usr/bin/env bash
# Benchmark of the viewer: fourteen panes (the real VNC view with the panes' sizes, encodings
# and scaling) against fourteen loopback VNC servers whose screens change all the time, then,
# in the same run and against the same servers, one bare libvncclient process that only
# decodes the same fourteen streams. Details go to stderr; the last line sums up the run.
#
#   bench/viewer.sh
#   BUILD_DIR=build-x DURATION=10 SCREEN=1280x1024 bench/viewer.sh
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=${BUILD_DIR:-build}
DURATION=${DURATION:-8}
SCREEN=${SCREEN:-1024x768}
PANES=14

if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
    cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
if ! log=$(cmake --build "$BUILD_DIR" --target bench_vnc_servers bench_vnc_bare bench_viewer_panes 2>&1); then
    echo "$log" >&2
    exit 1
fi
BENCH=$(realpath "$BUILD_DIR/bench")

# The servers live as long as their stdin stays open.
work=$(mktemp -d)
mkfifo "$work/servers.in"
"$BENCH/bench_vnc_servers" "$PANES" "${SCREEN%x*}" "${SCREEN#*x}" < "$work/servers.in" > "$work/ports" &
SERVERS_PID=$!
exec 3> "$work/servers.in"
cleanup() {
    exec 3>&- || true
    wait "$SERVERS_PID" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
for _ in $(seq 100); do [ -s "$work/ports" ] && break; sleep 0.1; done
read -r -a PORTS < "$work/ports"
[ ${#PORTS[@]} -eq "$PANES" ] || { echo "viewer.sh: the servers did not start" >&2; exit 1; }
echo "viewer.sh: $PANES servers ($SCREEN, changing all the time) on 127.0.0.1 ports ${PORTS[*]}" >&2

viewer=$(QT_QPA_PLATFORM=offscreen "$BENCH/bench_viewer_panes" "$DURATION" "${PORTS[@]}" 2>/dev/null | tail -1)
echo "$viewer" >&2
bare=$("$BENCH/bench_vnc_bare" "$DURATION" "${PORTS[@]}" | tail -1)
echo "$bare" >&2

field() { sed -n "s/.* $1=\([^ ]*\).*/\1/p" <<< "$2"; }
cpu=$(field cpu_pct "$viewer")
base=$(field cpu_pct "$bare")
ratio=$(awk -v a="$cpu" -v b="$base" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
echo "panes=$PANES fps_min=$(field fps_min "$viewer") fps_median=$(field fps_median "$viewer") cpu_pct=$cpu baseline_cpu_pct=$base cpu_ratio=$ratio rss_mb_per_pane=$(field rss_mb_per_pane "$viewer") first_picture_ms=$(field first_picture_ms "$viewer")"
