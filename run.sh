#!/usr/bin/env bash
# Sets up the machine, builds Kestrix and starts the sample data server on loopback, then shows
# a few of its replies fetched with curl. The server keeps serving until Ctrl-C.
# (The map program itself is not built yet; the data it will show is served here.)
set -euo pipefail
cd "$(dirname "$0")"

bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --target kestrix-sample-server -j "$(nproc)"

server_log=$(mktemp)
./build/tools/sample-server/kestrix-sample-server --port "${KESTRIX_PORT:-8080}" "$@" >"$server_log" &
server=$!
trap 'kill "$server" 2>/dev/null; rm -f "$server_log"' EXIT
for _ in $(seq 100); do
    base=$(head -n 1 "$server_log")
    [ -n "$base" ] && break
    sleep 0.05
done
echo "sample data server at $base"

echo "--- the server clock:"
curl -s "$base/APPAPI/timesync.php"; echo
echo "--- the aircraft over south-east England (first 400 bytes):"
curl -s -X POST -H 'Content-Length: 0' \
    "$base/APPAPI/planeUpdateFAA.php?routetype=ICAO&bounds=52.5,50.5,1,-3&FAA=1" | head -c 400; echo
echo "--- every aircraft: $(curl -s -X POST -H 'Content-Length: 0' \
    "$base/APPAPI/planeUpdateFAA.php?routetype=ICAO&FAA=1&ts=0" | wc -c) bytes"
echo "serving until Ctrl-C"
wait "$server"
