#!/usr/bin/env bash
# The committed merger list is what the generator makes from the public data, and it holds on
# the whole evaluation sets made from them. Needs the data folder beside the clone: skipped (77,
# named in ctest's summary) without it; the committed extracts check the list on every clone.
set -euo pipefail
python=$1 source=$2 check=$3 data=$4 postal=$5  # the index of today's areas, Shift-JIS
if [ ! -f "$data/estat-haichi.csv" ] || [ ! -f "$data/utf_ken_all.zip" ]; then
  echo "SKIPPED: mergerlist_rebuild: the public data are not at $data (a copy of shared/ beside the clone)"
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
"$python" "$tool" evaluate --data "$data" --out "$work/former.tsv" --current "$work/current.tsv"
echo "== today's addresses, every town area in one and in two columns: none may change"
"$check" "$list" "$work/current.tsv" --min 1 --max-unmarked 0
echo "== former addresses by postal-code block, designated cities without their wards"
"$check" "$list" "$work/former.tsv" --postal "$postal" --min 0.9 --max-unmarked 0.01
echo "== sample of areas that carry a former name"
"$python" "$tool" sample --data "$data" --out "$work/sample.tsv"
"$check" "$list" "$work/sample.tsv" --postal "$postal" --min 0.95
