#!/usr/bin/env bash
# Prints one value of the shipped work database settings: user, password or mode.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
file="${SORANIX_DB_SETTINGS:-$here/../converter/db/database.ini}"
key="$1"
sed -n "s/^[[:space:]]*$key[[:space:]]*=[[:space:]]*//p" "$file" | head -n 1 | tr -d '\r'
