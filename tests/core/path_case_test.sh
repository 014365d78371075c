#!/usr/bin/env bash
# No two tracked paths may differ only by case: a checkout on Windows or macOS keeps only one
# of them (two window sources once were such a pair).
set -euo pipefail
cd "$1"
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  if [ "${CI:-}" = true ]; then
    echo "FAILED: path_case_check: $1 is not a git checkout"
    exit 1
  fi
  echo "SKIPPED: path_case_check: $1 is not a git checkout"
  exit 77
fi
pairs=$(git ls-files | tr '[:upper:]' '[:lower:]' | sort | uniq -d)
if [ -n "$pairs" ]; then
  echo "paths that differ only by case:"
  echo "$pairs"
  exit 1
fi
