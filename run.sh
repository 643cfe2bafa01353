#!/usr/bin/env bash
# Sets up the machine, builds Kestrix, starts the sample data server on loopback and runs the
# program against it: in a window where there is a display, else headless, writing a screenshot
# of the map after a few seconds and printing its path. Options are passed to kestrix
# (./run.sh --scale 2). KESTRIX_PORT picks the server's port, KESTRIX_AIRCRAFT its traffic. It
# also installs the program's desktop entry, so that kskestrix URLs opened meanwhile reach it.
set -euo pipefail
cd "$(dirname "$0")"

bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --target kestrix kestrix-sample-server -j "$(nproc)"

source scripts/sample-server.sh
start_sample_server --port "${KESTRIX_PORT:-8080}" --aircraft "${KESTRIX_AIRCRAFT:-5000}"
echo "sample data server at $base"

home=${KESTRIX_HOME:-$PWD/build/run-home}
# kskestrix URLs opened on this desktop go to the program below.
bash scripts/install-desktop-entry.sh build/app/kestrix --home "$home"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    ./build/app/kestrix --server "$base" --home "$home" "$@"
else
    shot=$PWD/build/kestrix-screenshot.png
    echo "no display: running headless, screenshot in 8 seconds"
    ./build/app/kestrix --headless --server "$base" --home "$home" --screenshot "$shot" \
        --after 8 "$@"
fi
