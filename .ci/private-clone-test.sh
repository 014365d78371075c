#!/usr/bin/env bash
# The README's commands from a clone in a private folder (mode 0700, as Debian makes a home
# folder): run.sh in both modes (the window starts and closes itself after SORANIX_SECONDS),
# then the core of test.sh (the empty database, the server user, the database tests) and a
# conversion in each mode. Not test.sh itself: its sanitizer build adds nothing here, and this
# check must never reach .ci/run again.
set -euo pipefail
cd "$(dirname "$0")/.."
. .ci/sample.sh
private=$(mktemp -d)
chmod 0700 "$private"
clone=$private/soranix
server_db=""
cleanup() {
  [ -z "$server_db" ] || rm -rf "$server_db"
  rm -rf "$private"
}
trap cleanup EXIT
git clone -q "$(pwd)" "$clone"
cd "$clone"
export QT_QPA_PLATFORM=offscreen

SORANIX_SECONDS=5 bash scripts/run.sh
echo "private-clone-test: run.sh works (embedded)"
server_db=/var/lib/soranix/$(pwd | md5sum | cut -c1-12)
SORANIX_MODE=server SORANIX_SECONDS=5 bash scripts/run.sh
echo "private-clone-test: run.sh works (server)"

# run.sh in server mode left server settings beside the programs: the tests copy the shipped ones.
cp converter/db/database.ini build/bin/database.ini
scripts/firebird.sh create-db build/bin
scripts/firebird.sh start
trap 'scripts/firebird.sh stop; cleanup' EXIT
scripts/firebird.sh server-settings build/bin/database-server.ini
ctest --test-dir build --output-on-failure -L db -j "${SORANIX_JOBS:-$(nproc)}" >/dev/null
echo "private-clone-test: the database tests pass"

mkdir -p "$private/files"
write_sample "$private/files"
convert build/bin/soranix-batch "$private/files"
scripts/firebird.sh server-settings build/bin/database.ini "$server_db/data/DAT.FDB"
convert build/bin/soranix-batch "$private/files"
echo "private-clone-test: conversions in both modes"
