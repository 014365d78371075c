#!/usr/bin/env bash
# Prints one value of a work database settings file (the shipped one unless
# SORANIX_DB_SETTINGS names another): user, mode, database or search.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
file="${SORANIX_DB_SETTINGS:-$here/../converter/db/database.ini}"
key="$1"
sed -n "s/^[[:space:]]*$key[[:space:]]*=[[:space:]]*//p" "$file" | head -n 1 | tr -d '\r'
