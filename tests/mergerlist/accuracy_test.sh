#!/usr/bin/env bash
# The committed merger list is what the generator makes from the public data, the data tool
# accepts it, today's addresses come out of it unchanged, the addresses reported wrong in the
# past come out right, and former addresses come out as today's postal data write them.
set -euo pipefail
python=$1 source=$2 check=$3 cvdata=$4 data=$5 postal=$6  # the index of today's areas, Shift-JIS
if [ ! -f "$data/estat-haichi.csv" ] || [ ! -f "$data/utf_ken_all.zip" ]; then
  echo "SKIPPED: the public data are not at $data (a copy of shared/ beside the clone)"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
list=$source/data/cv_data.txt
tool=$source/tools/mergerlist/mergerlist.py

"$python" "$tool" build --data "$data" --out "$work/cv_data.txt" --report "$work/report.txt"
if ! diff -q "$list" "$work/cv_data.txt" >/dev/null; then
  echo "data/cv_data.txt differs from what tools/mergerlist/mergerlist.py builds; rebuild and commit it"
  diff "$list" "$work/cv_data.txt" | head -20
  exit 1
fi
"$cvdata" check --utf8 "$list"
"$python" "$tool" evaluate --data "$data" --out "$work/former.tsv" --current "$work/current.tsv"

echo "== today's addresses, every town area in one and in two columns: none may change"
"$check" "$list" "$work/current.tsv" --min 1 --max-unmarked 0
echo "== addresses reported wrong before"
"$check" "$list" "$source/tests/mergerlist/issue_examples.tsv" --postal "$postal" --min 1 --max-unmarked 0
echo "== a town name that two counties had, written without the county: never a silent guess"
"$check" "$list" "$source/tests/mergerlist/two_counties.tsv" --postal "$postal" --min 0 --max-unmarked 0
echo "== former addresses by postal-code block, designated cities without their wards"
"$check" "$list" "$work/former.tsv" --postal "$postal" --min 0.9 --max-unmarked 0.01
echo "== sample of areas that carry a former name"
"$python" "$tool" sample --data "$data" --out "$work/sample.tsv"
"$check" "$list" "$work/sample.tsv" --postal "$postal" --min 0.95
