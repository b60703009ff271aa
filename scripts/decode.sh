#!/usr/bin/env bash
# Builds everything, then decodes a capture (the bundled example by default) with the
# command-line host. Extra arguments go to i3c-decode.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=Release >&2
if [ $# -eq 0 ]; then
  if [ -f "$root/examples/bus-session.csv" ]; then
    set -- "$root/examples/bus-session.csv"
  else
    set -- --simulate 2000000
  fi
fi
exec "$root/build/i3c-decode" "$@"
