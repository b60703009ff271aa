#!/usr/bin/env bash
# Configures and builds one build tree: build.sh DIR [cmake options...]
# JOBS sets the number of parallel build jobs (default: all cores).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$1"; shift
"$root/scripts/setup-deps.sh"
cmake -S "$root" -B "$dir" "$@" >/dev/null
cmake --build "$dir" -j "${JOBS:-$(nproc)}"
