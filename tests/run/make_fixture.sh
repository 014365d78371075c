#!/usr/bin/env bash
# Writes the committed realistic customer file that the fast mode's comparison with the plain
# one converts (FastMode.GivesWhatThePlainModeGivesWithTheShippedListOnRealisticFiles).
#   make_fixture.sh [DATA_DIR]   (default: ../shared/data beside the clone)
set -euo pipefail
source=$(cd "$(dirname "$0")/../.." && pwd)
python3 "$source/tests/run/realistic_customers.py" "${1:-$source/../shared/data}" \
  "$source/tests/run/data/realistic_customers.csv" 2000
