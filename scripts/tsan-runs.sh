#!/usr/bin/env bash
# Builds the program, the plug-in and the capture writers under ThreadSanitizer, then decodes
# one capture written as a sigrok session, a change-list CSV (large enough to be read in
# parallel parts) and a VCD, and the plug-in's simulation, each with all four outputs to files;
# then the bundled example with the export and bubbles into pipes; the CSV on a terminal, with
# its progress line; and failing runs, which must end with their message and exit 1. Any report
# fails the stage.
#   tsan-runs.sh [DIR [cmake options...]]    (DIR: build-tsan by default; JOBS: parallel jobs)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-$root/build-tsan}"
[ $# -gt 0 ] && shift
jobs="${JOBS:-$(nproc)}"
"$root/scripts/setup-deps.sh"
cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DI3C_TSAN=ON "$@" >/dev/null
cmake --build "$dir" -j "$jobs" --target i3c-decode I3cAnalyzer bench_cli slow_destroy >/dev/null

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

# On a terminal (a pseudo-terminal from script(1)), where the progress line is measured while
# the outputs are written, and a plug-in that forwards to the real one is slow to destroy its
# analyzer.
outputs=(-o "$work/tty-export" --bubbles "$work/tty-bubbles" --table "$work/tty-table" --markers "$work/tty-markers")
slow=(--plugin "$dir/tests/libslow_destroy.so")
script -qec "$(printf '%q ' "$program" "${slow[@]}" "$work/capture.csv" "${outputs[@]}")" /dev/null </dev/null >"$work/tty"
grep -q "% done" "$work/tty" || { echo "tsan-runs: no progress line on the terminal" >&2; exit 1; }
for output in export bubbles table markers; do
  cmp "$work/$output-csv.txt" "$work/tty-$output"
done

# Failing runs: the session with its last logic chunk damaged, as a bad copy is (its error comes
# while the plug-in decodes), and the outputs on a full device. Each ends with its message and
# exit 1 (a report exits 66).
cp "$work/capture.sr" "$work/damaged.sr"
# The zip's directory follows the last entry's data; the first offset listed is its start.
offsets=$(LC_ALL=C grep -obUaP 'PK\x01\x02' "$work/damaged.sr" | cut -d: -f1)
directory=${offsets%%$'\n'*}
printf '\377\377\377\377\377\377\377\377' | dd of="$work/damaged.sr" bs=1 seek=$((directory - 16)) conv=notrunc status=none
fails() {
  local wanted="$1" status=0
  shift
  "$program" "$@" 2>"$work/stderr" || status=$?
  if [ "$status" -ne 1 ] || ! grep -q "$wanted" "$work/stderr"; then
    echo "tsan-runs: '$*' ended with $status, not 1 and '$wanted':" >&2
    cat "$work/stderr" >&2
    exit 1
  fi
}
fails "cannot read 'logic-1-" "$work/damaged.sr" "${outputs[@]}"
fails "No space left on device" "$work/capture.csv" -o /dev/full --bubbles /dev/full --table /dev/full --markers /dev/full
echo "tsan-runs: no data race reported"
