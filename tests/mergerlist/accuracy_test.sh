#!/usr/bin/env bash
# The data tool accepts the committed merger list, the addresses reported wrong in the past come
# out right, and on the committed extracts of the evaluation sets (make_extracts.sh) today's
# addresses come out unchanged and former addresses as today's postal data write them.
set -euo pipefail
source=$1 check=$2 cvdata=$3 postal=$4  # the index of today's areas, Shift-JIS
list=$source/data/cv_data.txt
here=$source/tests/mergerlist

"$cvdata" check --utf8 "$list"
echo "== today's addresses, town areas in one and in two columns: none may change"
"$check" "$list" "$here/extracts/current.tsv" --min 1 --max-unmarked 0
echo "== addresses reported wrong before"
"$check" "$list" "$here/issue_examples.tsv" --postal "$postal" --min 1 --max-unmarked 0
echo "== a town name that two counties had, written without the county: never a silent guess"
"$check" "$list" "$here/two_counties.tsv" --postal "$postal" --min 0 --max-unmarked 0
echo "== former addresses by postal-code block, designated cities without their wards"
"$check" "$list" "$here/extracts/former.tsv" --postal "$postal" --min 0.9 --max-unmarked 0.01
echo "== areas that carry a former name"
"$check" "$list" "$here/extracts/sample.tsv" --postal "$postal" --min 0.95
