#!/usr/bin/env bash
# Cross-compiles the text core, cvdata and the core tests for 64-bit Windows with mingw-w64
# (build-win, no Qt, no database) and runs the tests under Wine: in a Wine prefix of their
# own that is removed afterwards, without a display. Installs what it needs on Debian 12.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${SORANIX_JOBS:-$(nproc)}

PACKAGES=(
  cmake ninja-build
  # the compiler with the posix thread model (std::thread), and GoogleTest's sources
  g++-mingw-w64-x86-64-posix googletest
  # what runs a 64-bit Windows console program
  wine wine64
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# A prefix of our own: nothing of the user's ~/.wine is used or changed. No display, no
# debugging chatter, and no offer to install Mono or Gecko, which a console program never needs.
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/soranix-wine.XXXXXX")
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
  wineserver -k 2>/dev/null || true  # the server of this prefix only
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT
# Made before the tests, so that its start-up messages are nobody's output.
wineboot --init >/dev/null 2>&1
wineserver -w

cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DSORANIX_CORE_ONLY=ON -DSORANIX_BUILD_TESTS=ON -DSORANIX_WERROR=ON -DSORANIX_GTEST_SOURCE=/usr/src/googletest >/dev/null
ninja -C build-win -j "$jobs"
ctest --test-dir build-win --output-on-failure -j "$jobs"
