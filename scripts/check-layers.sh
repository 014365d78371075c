#!/usr/bin/env bash
# Checks that the converter's layers include one way only:
#   settings (text core) <- data <- engine <- db, results (siblings) <- ui, batch (top)
# A file may include its own folder and any lower one, never a higher one or a sibling; the
# Qt-free core (settings, data, engine, results) includes no Qt and no Firebird header; a header
# included by a bare name must lie beside the file (another folder's must be named with it).
# Prints every violation as file:line with the two layers; exits 1 when there is one.
# tools/, tests/, bench/ and updater/ are outside the ladder and not checked.
#   scripts/check-layers.sh [SOURCE_ROOT]   (default: this repository)
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

declare -A rank=([settings]=0 [data]=1 [engine]=2 [db]=3 [results]=3 [ui]=4 [batch]=4)
core=" settings data engine results "

violations=0
report() {
  echo "$1" >&2
  violations=$((violations + 1))
}

while IFS= read -r -d '' file; do
  from=${file#converter/}
  from=${from%%/*}
  [ -n "${rank[$from]:-}" ] || continue
  line=0
  while IFS= read -r text || [ -n "$text" ]; do
    line=$((line + 1))
    if [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"(\.\./)*([A-Za-z_]+)/ ]]; then
      to=${BASH_REMATCH[2]}
      [ -n "${rank[$to]:-}" ] && [ "$to" != "$from" ] || continue
      if [ "${rank[$to]}" -gt "${rank[$from]}" ]; then
        report "$file:$line: $from includes $to, a higher layer: $text"
      elif [ "${rank[$to]}" -eq "${rank[$from]}" ]; then
        report "$file:$line: $from includes $to, a sibling layer: $text"
      fi
    elif [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^/\"]+)\" ]] && [ ! -e "$(dirname "$file")/${BASH_REMATCH[1]}" ]; then
      # A bare name that is not beside the file comes from another folder, which the layers
      # cannot see: it must name its folder.
      report "$file:$line: $from includes ${BASH_REMATCH[1]} by a bare name from another folder: $text"
    elif [[ $core == *" $from "* && $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<(Q[^>]*|ibase\.h|firebird/[^>]*)\> ]]; then
      report "$file:$line: $from includes <${BASH_REMATCH[1]}>, Qt or Firebird in the Qt-free core: $text"
    fi
  done <"$file"
done < <(find converter -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.h.in' -o -name '*.cpp.in' \) -print0 | sort -z)

if [ "$violations" -gt 0 ]; then
  echo "check-layers: $violations include(s) against the layers" >&2
  exit 1
fi
echo "check-layers: every include goes down the layers"
