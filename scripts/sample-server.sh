# Sourced by the scripts that run kestrix against the sample data server. start_sample_server
# ARGUMENT... starts the built server on loopback with those arguments, stops it when the
# calling script exits, and sets `base` to its base address once it serves.
start_sample_server() {
    local log
    log=$(mktemp)
    ./build/tools/sample-server/kestrix-sample-server --quiet "$@" >"$log" &
    sample_server=$!
    trap 'kill "$sample_server" 2>/dev/null' EXIT
    base=""
    for _ in $(seq 200); do
        base=$(head -n 1 "$log")
        [ -n "$base" ] && break
        sleep 0.05
    done
    rm -f "$log"
    if [ -z "$base" ]; then
        echo "the sample data server did not start" >&2
        exit 1
    fi
}
