#!/usr/bin/env bash
# Sets everything up and runs every test: the full build with warnings as errors, the
# database and window tests against the embedded engine and a real Firebird server, then
# the text core once more under AddressSanitizer and UndefinedBehaviorSanitizer with the
# fuzzers' saved corpora, and cross-compiled for Windows under Wine (scripts/cross-test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
export QT_QPA_PLATFORM=offscreen
jobs=${SORANIX_JOBS:-$(nproc)}

bash scripts/setup.sh
SORANIX_WERROR=ON bash scripts/build.sh

# The empty work database: made by the embedded engine, so any folder will do.
scripts/firebird.sh create-db build/bin
# Server mode's tests: the programs' own user and its login, generated, never committed.
scripts/firebird.sh start
trap 'scripts/firebird.sh stop' EXIT
scripts/firebird.sh server-settings build/bin/database-server.ini
ctest --test-dir build --output-on-failure -j "$jobs"

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
  -DSORANIX_WERROR=ON -DSORANIX_BUILD_TESTS=ON -DSORANIX_CORE_ONLY=ON -DSORANIX_SANITIZE=ON -DSORANIX_FUZZ=ON >/dev/null
ninja -C build-sanitize -j "$jobs"
ctest --test-dir build-sanitize --output-on-failure -j "$jobs"

# The text core, cvdata and the core tests once more, cross-compiled for Windows and run under Wine.
bash scripts/cross-test.sh
