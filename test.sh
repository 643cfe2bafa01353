#!/usr/bin/env bash
# Sets up the machine, builds Kestrix and runs every test: the default build, then the whole
# suite under AddressSanitizer + UndefinedBehaviorSanitizer, then the tests that cross threads
# under ThreadSanitizer, then each fuzz target for a bounded time. Exits non-zero on the first
# failure. KESTRIX_FUZZ_SECONDS sets the time per fuzz target (default 30; 0 skips fuzzing).
set -euo pipefail
cd "$(dirname "$0")"

bash scripts/setup.sh

jobs=$(nproc)
for preset in default asan tsan; do
    echo "=== $preset: configure and build"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    echo "=== $preset: test"
    ctest --preset "$preset" -j "$jobs"
done

fuzz_seconds=${KESTRIX_FUZZ_SECONDS:-30}
if [ "$fuzz_seconds" -gt 0 ]; then
    echo "=== fuzz: configure and build"
    cmake --preset fuzz >/dev/null
    cmake --build --preset fuzz -j "$jobs"
    for corpus in fuzz/corpus/*/; do
        name=$(basename "$corpus")
        target=build-fuzz/fuzz/fuzz_${name}_parse
        # New inputs go to a scratch folder; the seeds in the repository stay as they are.
        found=build-fuzz/found/$name
        mkdir -p "$found"
        echo "=== fuzz: $(basename "$target") for ${fuzz_seconds}s"
        # Leaks are checked once, when the run ends, not after each input: the drawing caches
        # (fonts, laid-out texts) grow as inputs come, and a check after each input can take an
        # entry on its way into a cache for a leak. A leak is still a failure at the end.
        log=build-fuzz/found/$name.log
        if ! "$target" -max_total_time="$fuzz_seconds" -print_final_stats=1 -detect_leaks=0 \
            "$found" "$corpus" >"$log" 2>&1; then
            # The whole report, its stacks included, without the progress lines.
            grep -v '^#[0-9]' "$log"
            exit 1
        fi
        tail -n 12 "$log"
    done
fi
echo "=== all tests passed"
