#!/usr/bin/env bash
# Sets everything up and runs every test: the full build with warnings as errors, the
# database and window tests against a real Firebird server, then the text core once more
# under AddressSanitizer and UndefinedBehaviorSanitizer with the fuzzers' saved corpora.
set -euo pipefail
cd "$(dirname "$0")/.."
export QT_QPA_PLATFORM=offscreen

bash scripts/setup.sh
bash scripts/build.sh

if [ -x scripts/firebird.sh ]; then
  scripts/firebird.sh start
  trap 'scripts/firebird.sh stop' EXIT
  scripts/firebird.sh create-db build/bin
fi
ctest --test-dir build --output-on-failure -j "$(nproc)"

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
  -DSORANIX_WERROR=ON -DSORANIX_CORE_ONLY=ON -DSORANIX_SANITIZE=ON -DSORANIX_FUZZ=ON >/dev/null
ninja -C build-sanitize
ctest --test-dir build-sanitize --output-on-failure -j "$(nproc)"
