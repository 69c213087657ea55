#!/bin/sh
# Powering on many workstations through the wake-on-LAN dialog, every packet sent to a
# loopback listener of the benchmark's own (never a broadcast address), against a bare loop
# of the same sends. Median of a few runs; the last line is key=value pairs.
#   bench/wol.sh [workstations=500] [runs=5]
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
cmake --build "$build" --target bench_wol >/dev/null
exec "$build/bench/bench_wol" "${1:-500}" "${2:-5}"
