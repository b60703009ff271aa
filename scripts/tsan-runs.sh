#!/usr/bin/env bash
# Builds the program, the plug-in and the capture writers under ThreadSanitizer, then decodes
# one capture written as a sigrok session, a change-list CSV (large enough to be read in
# parallel parts) and a VCD, and the plug-in's simulation, each with all four outputs to files;
# then the bundled example with the export and bubbles into pipes. Any report fails the stage.
#   tsan-runs.sh [DIR [cmake options...]]    (DIR: build-tsan by default; JOBS: parallel jobs)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-$root/build-tsan}"
[ $# -gt 0 ] && shift
jobs="${JOBS:-$(nproc)}"
"$root/scripts/setup-deps.sh"
cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DI3C_TSAN=ON "$@" >/dev/null
cmake --build "$dir" -j "$jobs" --target i3c-decode I3cAnalyzer bench_cli >/dev/null

export TSAN_OPTIONS="halt_on_error=1 exitcode=66 ${TSAN_OPTIONS:-}"
work="$(mktemp -d "${TMPDIR:-/tmp}/tsan-runs.XXXXXX")"
reader=""
# A FIFO's reader that the program never met would wait for ever.
trap 'if [ -n "$reader" ]; then kill "$reader" 2>/dev/null || true; fi; rm -rf "$work"' EXIT
program="$dir/i3c-decode"

# Checks that the three formats give the same outputs.
"$dir/bench/bench_cli" --transfers 12000 --runs 1 --warmup 0 --no-sigrok --program "$program" --folder "$work"

# Streams: the export through standard output, the bubbles into a FIFO.
example="$root/examples/bus-session.csv"
"$program" "$example" -o "$work/export" --bubbles "$work/bubbles" --table "$work/table" --markers "$work/markers"
mkfifo "$work/fifo"
cat "$work/fifo" >"$work/bubbles-fifo" &
reader=$!
"$program" "$example" --bubbles "$work/fifo" --table /dev/null | cat >"$work/export-pipe"
wait
cmp "$work/export" "$work/export-pipe"
cmp "$work/bubbles" "$work/bubbles-fifo"
echo "tsan-runs: no data race reported"
