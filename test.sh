#!/usr/bin/env bash
# Sets up the machine, builds Kestrix and runs every test: the default build, then the whole
# suite under AddressSanitizer + UndefinedBehaviorSanitizer, then the tests that cross threads
# under ThreadSanitizer. Exits non-zero on the first failure.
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
echo "=== all tests passed"
