#!/usr/bin/env bash
# The fast mode against the plain one with the shipped merger list, on a customer file made
# afresh from the public postal data, with another seed than the committed file's. Skipped (77,
# named in ctest's summary) when the data folder beside the clone is absent; the committed file
# runs the same comparison on every clone.
#   realistic_test.sh PYTHON SOURCE_DIR RUN_TESTS DATA_DIR [ROWS] [SEED]
set -euo pipefail
python=$1 source=$2 tests=$3 data=$4 rows=${5:-2000} seed=${6:-20261218}
if [ ! -f "$data/utf_ken_all.zip" ] || [ ! -d "$data/merged-town-names" ]; then
  echo "SKIPPED: fast_mode_realistic: the public data are not at $data (a copy of shared/ beside the clone)"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$python" "$source/tests/run/realistic_customers.py" "$data" "$work/customers.csv" "$rows" "$seed"
SORANIX_REALISTIC_CUSTOMERS="$work/customers.csv" "$tests" \
  --gtest_filter=FastMode.GivesWhatThePlainModeGivesWithTheShippedListOnRealisticFiles
