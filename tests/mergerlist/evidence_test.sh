#!/usr/bin/env bash
# The shipped list on former addresses that its builder never saw: Japan Post's spring-2015
# rows paired by postal code with today's (tools/mergerlist/evidence). Fails only when a class
# falls clearly below the figures in that folder's README.
set -euo pipefail
check=$1 list=$2 evidence=$3 postal=$4  # postal: the index of today's areas, Shift-JIS
for input in "$list" "$evidence" "$postal"; do
  if [ ! -f "$input" ]; then
    echo "SKIPPED: $input is absent"
    exit 77
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
gzip -dc "$evidence" > "$work/all.tsv"
echo "== former municipalities and wards, with and without county, one and two columns; cities without their ward"
"$check" "$list" "$work/all.tsv" --postal "$postal" --min 0.95 --max-unmarked 0.02 --examples 3
