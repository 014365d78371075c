#!/usr/bin/env bash
# The menu entry passes desktop-file-validate without a word, opens the file it is given
# (%f: "open with" in a file manager) and offers itself for the files the converter reads.
#   desktop_entry_test.sh soranix.desktop
set -uo pipefail
entry=$1
status=0
if ! command -v desktop-file-validate >/dev/null; then
  echo "desktop-file-validate is missing (package desktop-file-utils; scripts/setup.sh installs it)"
  exit 1
fi
if ! out=$(desktop-file-validate "$entry" 2>&1) || [ -n "$out" ]; then
  echo "desktop-file-validate: ${out:-failed}"
  status=1
fi
if ! grep -qx 'Exec=soranix %f' "$entry"; then
  echo "the Exec line does not hand the file to soranix (%f)"
  status=1
fi
for type in text/csv text/tab-separated-values; do
  if ! grep -q "^MimeType=.*\b$type;" "$entry"; then
    echo "MimeType does not name $type"
    status=1
  fi
done
exit $status
