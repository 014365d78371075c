#!/usr/bin/env bash
# The data tool packs the shipped list, unpacks it back, and refuses a broken list.
set -euo pipefail
cvdata=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$cvdata" check --utf8 "$source"
"$cvdata" pack --utf8 "$source" "$work/CV_data.dat"
"$cvdata" check --packed "$work/CV_data.dat"
"$cvdata" unpack --utf8 "$work/CV_data.dat" > "$work/unpacked.txt"
diff <(sed 's/\r$//' "$source") "$work/unpacked.txt"

printf 'H,1\n静岡県,浜名郡,新居町,湖西市\n#B,x\n静岡県,a,b,c,d,2010/02/30\n' > "$work/bad.txt"
if "$cvdata" check --utf8 "$work/bad.txt" 2> "$work/errors.txt"; then
  echo "a broken list passed the check"; exit 1
fi
grep -q 'line 1: a record needs six fields' "$work/errors.txt"
grep -q 'line 2: a sub-rule needs three fields' "$work/errors.txt"
grep -q "line 3: '2010/02/30' is not a valid date" "$work/errors.txt"
grep -q 'line 3: the last record is never applied' "$work/errors.txt"
if "$cvdata" pack --utf8 "$work/bad.txt" "$work/bad.dat" 2>/dev/null; then
  echo "a broken list was packed"; exit 1
fi
test ! -e "$work/bad.dat"
echo "cvdata: pack, unpack and check behave"
