#!/usr/bin/env bash
# Configures and builds every program, tool and test into build/bin (the programs, data/ and
# help/ beside them). Warnings stop the build only where SORANIX_WERROR=ON asks for it (the
# test command and CI), so that a newer compiler never stops a user's build.
set -euo pipefail
cd "$(dirname "$0")/.."
werror=()
[ -z "${SORANIX_WERROR:-}" ] || werror=("-DSORANIX_WERROR=$SORANIX_WERROR")
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSORANIX_BUILD_TESTS=ON "${werror[@]}" "$@" >/dev/null
ninja -C build -j "${SORANIX_JOBS:-$(nproc)}"
