#!/usr/bin/env bash
# Builds everything, then decodes a capture (the bundled example by default) with the
# command-line host. Extra arguments go to i3c-decode. The build is quiet unless it fails.
# JOBS sets the number of parallel build jobs (default: all cores).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
log="$(mktemp "${TMPDIR:-/tmp}/i3c-build.XXXXXX")"
trap 'rm -f "$log"' EXIT
if ! "$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=Release >"$log" 2>&1; then
  cat "$log" >&2
  echo "decode.sh: the build failed" >&2
  exit 1
fi
if [ $# -eq 0 ]; then
  if [ -f "$root/examples/bus-session.csv" ]; then
    set -- "$root/examples/bus-session.csv"
  else
    set -- --simulate 2000000
  fi
fi
exec "$root/build/i3c-decode" "$@"
