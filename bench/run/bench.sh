#!/usr/bin/env bash
# Runs the conversion benchmark on a copy of the programs with a fresh work database of its
# own, so that it neither disturbs nor is disturbed by the tests' database.
#   bench/run/bench.sh [--realistic ROWS] [conversion_bench options]
#     e.g. --realistic 1000000 --modes fast --engines embedded --rounds 3
# --realistic ROWS converts a file of the realistic generator (tests/run/realistic_customers.py
# over the public data in ../shared/data) with ROWS rows, made once and kept in /tmp.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
args=()
while [ $# -gt 0 ]; do
  if [ "$1" = "--realistic" ] && [ $# -ge 2 ]; then
    rows=$2
    shift 2
    file=/tmp/soranix-realistic-$rows.csv
    if [ ! -s "$file" ]; then
      echo "bench.sh: making $file (realistic_customers.py, $rows rows)" >&2
      python3 "$root/tests/run/realistic_customers.py" "$root/../shared/data" "$file.part" "$rows" >/dev/null
      mv "$file.part" "$file"
    fi
    args+=(--source "$file")
  else
    args+=("$1")
    shift
  fi
done
work=$(mktemp -d /tmp/soranix-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
cp -a "$root/build/bin/." "$work/"
rm -f "$work/data/DAT.FDB"
"$root/scripts/firebird.sh" start >/dev/null
trap '"$root/scripts/firebird.sh" stop >/dev/null; rm -rf "$work"' EXIT
chmod 0755 "$work"  # the server reaches the database through it
"$root/scripts/firebird.sh" create-db "$work" >/dev/null
# Without --embedded the programs go through the server, as its own user.
"$root/scripts/firebird.sh" server-settings "$work/database.ini" >/dev/null
# The embedded engine keeps its lock files apart from the server's.
FIREBIRD_LOCK="$work/firebird-lock" "$work/conversion_bench" "${args[@]}"
