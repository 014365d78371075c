#!/usr/bin/env bash
# Every program answers --version with its name and the project's version, and --help with a
# usage that names --version, both on stdout with status 0 - the window programs too, with
# no display to open a window on (as in a terminal over ssh, or a package check).
#   tool_versions_test.sh VERSION TOOL...
set -uo pipefail
version=$1
shift
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
status=0
for tool in "$@"; do
  name=$(basename "$tool")
  if ! out=$("$tool" --version 2>&1); then
    echo "$name --version failed: $out"
    status=1
  elif [ "$out" != "$name $version" ]; then
    echo "$name --version printed '$out', not '$name $version'"
    status=1
  fi
  if ! help=$("$tool" --help 2>/dev/null); then
    echo "$name --help failed"
    status=1
  elif ! grep -q -- "--version" <<<"$help"; then
    echo "$name --help does not name --version"
    status=1
  fi
done
exit $status
