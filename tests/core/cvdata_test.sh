#!/usr/bin/env bash
# The data tool packs what it is given byte for byte and unpacks it back; `check` fails on
# what stops a conversion run and warns about what is likely a mistake.
#
#   cvdata_test.sh LIST COMMAND...   COMMAND runs cvdata (under an emulator in a cross build)
set -euo pipefail
source=$1
shift
runner=("$@")
cvdata() { "${runner[@]}" "$@"; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "cvdata: $*"; exit 1; }

cvdata check --utf8 "$source"
cvdata pack --utf8 "$source" "$work/CV_data.dat"
cvdata check --packed "$work/CV_data.dat"
cvdata unpack --utf8 "$work/CV_data.dat" > "$work/unpacked.txt"
cmp "$source" "$work/unpacked.txt"

# unpack(pack(list)) is the list, byte for byte, whatever its line ends, its last line and
# what follows its closing line; in UTF-8 and in Shift-JIS.
printf 'H,1\r\n静岡県,浜名郡,新居町,湖西市,新居町,2010/03/23\r\n#B,a,b\nend,of,list' > "$work/crlf.txt"
printf 'H,1\n静岡県,浜名郡,新居町,湖西市,新居町,2010/03/23\n以上,,\n// after the end\n\n' > "$work/trailing.txt"
printf 'H,1\n静岡県,浜名郡,新居町,湖西市,新居町,2010/03/23\n以上,,\n' | iconv -f UTF-8 -t CP932 > "$work/sjis.txt"
printf '\0\0' >> "$work/sjis.txt"
for list in crlf trailing; do
  cvdata pack --utf8 "$work/$list.txt" "$work/$list.dat"
  cvdata unpack --utf8 "$work/$list.dat" > "$work/$list.back"
  cmp "$work/$list.txt" "$work/$list.back" || fail "$list.txt did not come back byte for byte"
done
cvdata pack "$work/sjis.txt" "$work/sjis.dat"
cvdata unpack "$work/sjis.dat" > "$work/sjis.back"
cmp "$work/sjis.txt" "$work/sjis.back" || fail "a Shift-JIS list did not come back byte for byte"
cvdata check "$work/sjis.txt"

# Warnings do not fail the check, and packing needs no check at all.
printf 'H,1\n長野,北山郡,南川町,東原市,南川町,2005/09/20\n静岡県,浜名郡,新居町,湖西市,新居町,2010/03/23\n#B,a,b\n' > "$work/open.txt"
cvdata check --utf8 "$work/open.txt" 2> "$work/warnings.txt" || fail "warnings failed the check"
grep -q 'line 1: the prefecture is not one of the 47' "$work/warnings.txt"
grep -q 'warning: line 2: the last record is never applied: no closing line follows it' "$work/warnings.txt"
cvdata pack --utf8 "$work/open.txt" "$work/open.dat" 2> "$work/pack.txt"
test ! -s "$work/pack.txt" || fail "pack said something: $(cat "$work/pack.txt")"
cvdata unpack --utf8 "$work/open.dat" | cmp - "$work/open.txt" || fail "pack changed a list without closing line"

printf 'H,1\n静岡県,浜名郡,新居町,湖西市\n#B,x\n静岡県,a,b,c,d,2010/02/30\n#B,a,b\nx,y\n' > "$work/bad.txt"
if cvdata check --utf8 "$work/bad.txt" 2> "$work/errors.txt"; then
  fail "a broken list passed the check"
fi
grep -q 'line 1: a record needs six fields' "$work/errors.txt"
grep -q 'line 2: a sub-rule needs three fields' "$work/errors.txt"
grep -q "line 3: '2010/02/30' is not a valid date" "$work/errors.txt"
grep -q 'line 5: the closing line needs three fields, it has 2' "$work/errors.txt"
cvdata pack --utf8 "$work/bad.txt" "$work/bad.dat" || fail "a list the converter reads was refused"
if cvdata pack --utf8 "$work/sjis.txt" "$work/bad2.dat" 2> /dev/null; then
  fail "Shift-JIS bytes were taken for UTF-8"
fi
test ! -e "$work/bad2.dat"
echo "cvdata: pack, unpack and check behave"
