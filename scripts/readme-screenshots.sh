#!/usr/bin/env bash
# Writes the README's screenshots: the running program against the sample data server, headless
# at scale 2, once over the whole world and once over London, each a first start from a fresh
# home folder whose user defaults set the home region (a first start turns the flight-number
# labels on). The pictures go to docs/screenshots/ (or the folder given as the first argument).
set -euo pipefail
cd "$(dirname "$0")/.."

out=${1:-docs/screenshots}
after=${KESTRIX_SCREENSHOT_AFTER:-10}

cmake --preset default >/dev/null
cmake --build --preset default --target kestrix kestrix-sample-server -j "$(nproc)"

source scripts/sample-server.sh
start_sample_server --port 0 --aircraft 5000
work=$(mktemp -d)
trap 'kill "$sample_server" 2>/dev/null; rm -rf "$work"' EXIT

# shot NAME LAT LON LATSPAN LONSPAN: the map over that region.
shot() {
    local home=$work/home-$1
    mkdir -p "$home/config"
    cat >"$home/config/defaults.json" <<EOF
{
  "ksHomeLat": $2,
  "ksHomeLatSpan": $4,
  "ksHomeLocation": true,
  "ksHomeLon": $3,
  "ksHomeLonSpan": $5
}
EOF
    ./build/app/kestrix --headless --server "$base" --home "$home" --scale 2 \
        --screenshot "$out/$1.png" --after "$after"
    echo "wrote $out/$1.png"
}

mkdir -p "$out"
shot world 20 0 150 360
shot london 51.5 -0.1 1.5 1.5
