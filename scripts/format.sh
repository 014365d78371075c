#!/usr/bin/env bash
# Formats the tracked C++ files with clang-format 14 and the tree's .clang-format.
#   scripts/format.sh          formats them in place
#   scripts/format.sh --check  lists the files that are not formatted and fails when there are any
set -euo pipefail
cd "$(dirname "$0")/.."
clang_format=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$clang_format" ]; then
  echo "format.sh: clang-format is not installed (apt-get install clang-format-14)" >&2
  # The check is skipped (77) on a machine without it, never where CI=true.
  [ "${CI:-}" = true ] && { echo "FAILED: format_check cannot run without clang-format" >&2; exit 1; }
  exit 77
fi
mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h')
if [ "${1:-}" = "--check" ]; then
  unformatted=0
  for file in "${files[@]}"; do
    if ! "$clang_format" --style=file --dry-run -Werror "$file" >/dev/null 2>&1; then
      echo "$file"
      unformatted=$((unformatted + 1))
    fi
  done
  [ "$unformatted" -eq 0 ] || { echo "format.sh: $unformatted file(s) not formatted" >&2; exit 1; }
  exit 0
fi
[ $# -eq 0 ] || { echo "usage: scripts/format.sh [--check]" >&2; exit 2; }
printf '%s\0' "${files[@]}" | xargs -0 -n 20 "$clang_format" --style=file -i
