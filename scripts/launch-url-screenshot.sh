#!/usr/bin/env bash
# Draws the README's picture of a launch URL: starts the sample data server, picks a flight it
# serves (the first airborne aircraft with a flight number), runs kestrix headless with
# `kskestrix:?flight=<it>` in a fresh home and writes the screen eight seconds on to
# build/launch-url-screenshot.png: that aircraft selected, the map centred on it, its callout
# shown. Run after a build (./run.sh or the commands of the README).
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/sample-server.sh
start_sample_server --port 0 --seed 1
home=$(mktemp -d)
trap 'kill "$sample_server" 2>/dev/null; rm -rf "$home"' EXIT

flight=$(curl -sf -X POST "$base/APPAPI/planeUpdateFAA.php?routetype=ICAO&FAA=1&ts=0" |
    python3 -c '
import json, sys
for row in json.load(sys.stdin)["planes"].values():
    if row[3] and row[6] > 10000 and row[8] > 0:
        print(row[3])
        break
')
[ -n "$flight" ] || { echo "the sample data server serves no flight to name" >&2; exit 1; }
echo "launch URL: kskestrix:?flight=$flight"

XDG_RUNTIME_DIR=$home ./build/app/kestrix --headless --home "$home" --server "$base" \
    --location 51.5,-0.1 --screenshot build/launch-url-screenshot.png --after 8 \
    "kskestrix:?flight=$flight"
