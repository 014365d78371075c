#!/usr/bin/env bash
# Checks that includes go one way through the layers:
#   text (the text core) <- mergerlist <- engine <- db, results (siblings) <- ui, batch (top)
#   text <- install_journal (the install journal, with Qt) <- ui, updater
#   tools/ may include any layer.
# A file may include its own folder and the folders its layer may use, never a higher layer or
# a sibling; the Qt-free core (text, mergerlist, engine, results) includes no Qt and no Firebird
# header; a header included by a bare name must lie beside the file (another folder's must be
# named with it). Prints every violation as file:line with the two layers; exits 1 when there
# is one. tests/ and bench/ use every layer and are not checked.
#   scripts/check-layers.sh [SOURCE_ROOT]   (default: this repository)
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

declare -A rank=([text]=0 [mergerlist]=1 [install_journal]=1 [engine]=2 [db]=3 [results]=3
  [ui]=4 [batch]=4 [updater]=4 [tools]=5)
# What a layer may include besides itself, where ranks alone would allow more.
declare -A uses=([engine]=" text mergerlist " [db]=" text mergerlist engine "
  [results]=" text mergerlist engine " [batch]=" text mergerlist engine db results "
  [ui]=" text mergerlist engine db results install_journal " [install_journal]=" text "
  [updater]=" text install_journal ")
core=" text mergerlist engine results "

violations=0
report() {
  echo "$1" >&2
  violations=$((violations + 1))
}

layer_of() {
  case $1 in
    converter/*/*) local rest=${1#converter/}; echo "${rest%%/*}" ;;
    install_journal/*) echo install_journal ;;
    updater/*) echo updater ;;
    tools/*) echo tools ;;
  esac
}

while IFS= read -r -d '' file; do
  from=$(layer_of "$file")
  [ -n "$from" ] && [ -n "${rank[$from]:-}" ] || continue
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
      elif [ -n "${uses[$from]:-}" ] && [[ ${uses[$from]} != *" $to "* ]]; then
        report "$file:$line: $from includes $to, a layer it does not use: $text"
      fi
    elif [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^/\"]+)\" ]] && [ ! -e "$(dirname "$file")/${BASH_REMATCH[1]}" ]; then
      # A bare name that is not beside the file comes from another folder, which the layers
      # cannot see: it must name its folder.
      report "$file:$line: $from includes ${BASH_REMATCH[1]} by a bare name from another folder: $text"
    elif [[ $core == *" $from "* && $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<(Q[^>]*|ibase\.h|firebird/[^>]*)\> ]]; then
      report "$file:$line: $from includes <${BASH_REMATCH[1]}>, Qt or Firebird in the Qt-free core: $text"
    fi
  done <"$file"
done < <(find converter install_journal updater tools -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.h.in' -o -name '*.cpp.in' \) -print0 2>/dev/null | sort -z)

if [ "$violations" -gt 0 ]; then
  echo "check-layers: $violations include(s) against the layers" >&2
  exit 1
fi
echo "check-layers: every include goes down the layers"
