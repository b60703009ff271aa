#!/usr/bin/env bash
# Builds and runs every test, once plainly and once under AddressSanitizer and
# UndefinedBehaviorSanitizer; then whole runs of the program under ThreadSanitizer. JOBS sets
# the number of parallel build and test jobs (default: all cores).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="${JOBS:-$(nproc)}"
export JOBS="$jobs"
"$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=Release
(cd "$root/build" && ctest --output-on-failure -j "$jobs")
"$root/scripts/build.sh" "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DI3C_SANITIZE=ON
(cd "$root/build-asan" && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j "$jobs")
"$root/scripts/tsan-runs.sh" "$root/build-tsan"
