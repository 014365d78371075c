#!/usr/bin/env bash
# Sets everything up (packages and the work database), builds, and starts the converter's
# window. The converter opens its work database with the embedded engine: no server, and
# the clone may sit in a private folder. SORANIX_MODE=server runs it through the local
# Firebird server instead, with the programs' own user; the server cannot reach a private
# home folder, so the database then lives in /var/lib/soranix/<this clone's folder>.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
if [ "${SORANIX_MODE:-embedded}" = server ]; then
  db_dir=/var/lib/soranix/$(pwd | md5sum | cut -c1-12)
  scripts/firebird.sh create-db "$db_dir"
  scripts/firebird.sh start
  trap 'scripts/firebird.sh stop' EXIT
  scripts/firebird.sh server-settings build/bin/database.ini "$db_dir/data/DAT.FDB"
else
  scripts/firebird.sh create-db build/bin
fi
if [ -n "${DISPLAY:-}" ]; then
  build/bin/soranix
else
  # No display: a virtual one; the window closes itself cleanly after SORANIX_SECONDS (default 60).
  xvfb-run -a timeout --preserve-status "${SORANIX_SECONDS:-60}" build/bin/soranix
fi
