#!/usr/bin/env bash
# Writes the committed extracts of the evaluation sets that mergerlist_accuracy checks without
# the public data: about 120 addresses of each class (every one of a smaller class), taken at
# even steps through the sets that tools/mergerlist/mergerlist.py makes from the data.
#   make_extracts.sh [DATA_DIR]   (default: ../shared/data beside the clone)
set -euo pipefail
source=$(cd "$(dirname "$0")/../.." && pwd)
data=${1:-$source/../shared/data}
out=$source/tests/mergerlist/extracts
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tool=$source/tools/mergerlist/mergerlist.py
python3 "$tool" evaluate --data "$data" --out "$work/former.tsv" --current "$work/current.tsv"
python3 "$tool" sample --data "$data" --out "$work/sample.tsv"
mkdir -p "$out"
for set in current former sample; do
  # The class is the seventh column, up to its " | " note.
  awk -F'\t' -v per=120 '
    { c = $7; sub(/ \|.*/, "", c) }
    NR == FNR { n[c]++; next }
    { step = int((n[c] + per - 1) / per); if (k[c]++ % step == 0) print }' \
    "$work/$set.tsv" "$work/$set.tsv" >"$out/$set.tsv"
  echo "$out/$set.tsv: $(wc -l <"$out/$set.tsv") addresses"
done
