#!/usr/bin/env bash
# The agent service loads no Qt, and through it no ICU or GLib, nor the database client
# libraries (the sender program writes into the database): an idle service's resident memory
# is mostly the shared libraries it loads.
#   service_libraries_test.sh PATH_TO_palvorin-agent
set -euo pipefail
service=$1
loaded=$(ldd "$service")
if bad=$(grep -E 'libQt6|libicu|libglib|libpq|libssl|libcrypto' <<<"$loaded"); then
    echo "palvorin-agent loads libraries it must do without:" >&2
    echo "$bad" >&2
    exit 1
fi
for wanted in libsystemd libsqlite3; do
    grep -q "$wanted" <<<"$loaded" || { echo "palvorin-agent does not load $wanted" >&2; exit 1; }
done
echo "palvorin-agent loads: $(awk '{print $1}' <<<"$loaded" | tr '\n' ' ')"
