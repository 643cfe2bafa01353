# Sourced by the scripts that run kestrix against the sample data server.
#
# start_sample_server PORT AIRCRAFT LOG starts the built server in the background on loopback
# (PORT 0 picks any free port) with AIRCRAFT aircraft, writing its output to the file LOG, and
# waits until it prints its base address. It sets sample_server to the server's process id and
# sample_server_base to that address; the caller stops the server.
start_sample_server() {
    ./build/tools/sample-server/kestrix-sample-server --quiet --port "$1" --aircraft "$2" >"$3" &
    sample_server=$!
    sample_server_base=""
    for _ in $(seq 200); do
        sample_server_base=$(head -n 1 "$3")
        [ -n "$sample_server_base" ] && return 0
        sleep 0.05
    done
    echo "the sample data server did not start" >&2
    return 1
}
