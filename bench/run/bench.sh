#!/usr/bin/env bash
# Runs the conversion benchmark on a copy of the programs with a fresh work database of its
# own, so that it neither disturbs nor is disturbed by the tests' database.
#   bench/run/bench.sh [conversion_bench options]   e.g. --rows 1000000 --modes fast --embedded
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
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
FIREBIRD_LOCK="$work/firebird-lock" "$work/conversion_bench" "$@"
