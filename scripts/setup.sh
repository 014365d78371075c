#!/usr/bin/env bash
# Installs everything the build, the programs and the tests need on a Debian 12 machine.
# Safe to run again: packages already present are left as they are.
set -euo pipefail

PACKAGES=(
  # build
  cmake ninja-build g++ pkg-config
  # unit tests, sanitizers and fuzzing
  libgtest-dev googletest clang libclang-rt-14-dev
  # Qt 6 Widgets and Network, Japanese fonts and Qt's own translations
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgl-dev libglx-dev
  fonts-noto-cjk xvfb xauth
  # the work database: Firebird 3 server, client library and tools
  firebird3.0-server firebird3.0-utils firebird-dev libfbclient2
  # tools and the test HTTP server
  python3 openssl libssl-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  # The Firebird administrator's password is set at install time without a prompt.
  # The value comes from the same settings file the programs read.
  here=$(cd "$(dirname "$0")" && pwd)
  fb_password=$("$here/dbsettings.sh" password)
  echo "firebird3.0-server shared/firebird/sysdba_password/first_install password $fb_password" | $SUDO debconf-set-selections
  echo "firebird3.0-server shared/firebird/enabled boolean true" | $SUDO debconf-set-selections
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
