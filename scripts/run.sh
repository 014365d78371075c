#!/usr/bin/env bash
# Sets everything up (packages, the Firebird server and the work database), builds, and starts
# the converter's window.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
scripts/firebird.sh start
trap 'scripts/firebird.sh stop' EXIT
scripts/firebird.sh create-db build/bin
if [ -n "${DISPLAY:-}" ]; then
  build/bin/soranix
else
  # No display: a virtual one; the window closes itself cleanly after SORANIX_SECONDS (default 60).
  xvfb-run -a timeout --preserve-status "${SORANIX_SECONDS:-60}" build/bin/soranix
fi
