#!/usr/bin/env bash
# The shipped list on former addresses that its builder never saw: old editions of Japan
# Post's data (2012, 2015) paired by postal code with today's (tools/mergerlist/evidence).
# Each file's classes must stay a little below the figures in that folder's README.
set -euo pipefail
check=$1 list=$2 evidence=$3 postal=$4  # evidence: the folder; postal: today's areas, Shift-JIS
for input in "$list" "$evidence/former_2012.tsv.gz" "$evidence/former_2015.tsv.gz" "$postal"; do
  if [ ! -f "$input" ]; then
    echo "FAILED: $input is absent"
    exit 1
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
usual='former, with county|former, without county|former, two columns|former city, one column|former city, two columns'
usual+='|former ward, one column|former ward, two columns|city without its ward'
usual+='|former alone with a lot|former alone with a lot, without county'
usual+='|former, 大字 before the area|former, 字 before the area|former ward, ward starting the second column'
failed=0
# file, least exact share, most wrong-without-mark share, classes (alternatives, as the label writes them)
while IFS=$'\t' read -r file min max classes; do
  gzip -dc "$evidence/$file" | awk -F'\t' -v classes="^($classes) [|]" '$7 ~ classes' > "$work/part.tsv"
  echo "== $file: exact >= $min, wrong without a mark <= $max"
  "$check" "$list" "$work/part.tsv" --postal "$postal" --min "$min" --max-unmarked "$max" --examples 3 || failed=1
done <<TABLE
former_2015.tsv.gz	0.99	0.01	$usual
former_2012.tsv.gz	0.98	0.01	$usual
TABLE
exit $failed
