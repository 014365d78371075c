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
"$root/scripts/firebird.sh" create-db "$work" >/dev/null
# The embedded engine keeps its lock files apart from the server's.
FIREBIRD_LOCK="$work/firebird-lock" "$work/conversion_bench" "$@"
