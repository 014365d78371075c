# The README's example, shared by the CI checks: a customer file from before the 2010 merger
# of 新居町 into 湖西市, and the converted line the README promises.
#   write_sample DIR   writes DIR/customers.csv (Shift-JIS)
#   convert BATCH DIR  converts it with the soranix-batch BATCH into DIR/converted.csv and
#                      checks every line
write_sample() {
  printf 'コード,名前,住所1,住所2\r\n1,山田 太郎,静岡県浜名郡新居町,新居1234\r\n' | iconv -f UTF-8 -t SHIFT_JIS >"$1/customers.csv"
}

convert() {
  local batch=$1 dir=$2 expected
  "$batch" --source "$dir/customers.csv" --header --name-column 1 --address1-column 2 --address2-column 3 \
    --from 2003-04-01 --output "$dir/converted.csv" 2>"$dir/batch.log" || { cat "$dir/batch.log" >&2; return 1; }
  expected=$(printf 'コード,名前,住所1,住所2\r\n1,山田 太郎,静岡県湖西市新居町,新居1234\r\n' | iconv -f UTF-8 -t SHIFT_JIS | od -An -tx1)
  [ "$(od -An -tx1 <"$dir/converted.csv")" = "$expected" ] || {
    echo "unexpected conversion by $batch:" >&2
    iconv -f SHIFT_JIS -t UTF-8 "$dir/converted.csv" >&2
    return 1
  }
}
