#!/usr/bin/env bash
# Configures and builds the programs into build/bin (the programs, data/ and help/ beside them).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSORANIX_WERROR=ON "$@" >/dev/null
ninja -C build
