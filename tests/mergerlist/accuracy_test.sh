#!/usr/bin/env bash
# The committed merger list is what the generator makes from the public data, the data tool
# accepts it, and a sample of real addresses written as before their mergers comes out as the
# postal data write them today in at least 95% of cases.
set -euo pipefail
python=$1 source=$2 check=$3 cvdata=$4 data=$5
if [ ! -f "$data/estat-haichi.csv" ] || [ ! -f "$data/utf_ken_all.zip" ]; then
  echo "SKIPPED: the public data are not at $data (a copy of shared/ beside the clone)"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$python" "$source/tools/mergerlist/mergerlist.py" build --data "$data" --out "$work/cv_data.txt" --report "$work/report.txt"
if ! diff -q "$source/data/cv_data.txt" "$work/cv_data.txt" >/dev/null; then
  echo "data/cv_data.txt differs from what tools/mergerlist/mergerlist.py builds; rebuild and commit it"
  diff "$source/data/cv_data.txt" "$work/cv_data.txt" | head -20
  exit 1
fi
"$cvdata" check --utf8 "$source/data/cv_data.txt"
"$python" "$source/tools/mergerlist/mergerlist.py" sample --data "$data" --out "$work/sample.tsv"
"$check" "$source/data/cv_data.txt" "$work/sample.tsv" --min 0.95
