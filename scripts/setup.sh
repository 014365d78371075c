#!/usr/bin/env bash
# Installs everything the build, the programs and the tests need on a Debian 12 machine.
# Safe to run again: packages already present are left as they are.
set -euo pipefail

PACKAGES=(
  # build and the package (dpkg-shlibdeps finds the package's dependencies)
  cmake ninja-build g++ pkg-config dpkg-dev file
  # checks of the package and of its menu entry
  lintian desktop-file-utils
  # unit tests, sanitizers and fuzzing, and the format check of the tree
  libgtest-dev googletest clang libclang-rt-14-dev clang-format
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
  # The Firebird administrator's password is set at install time without a prompt: generated
  # here, once, into a file for root only (Debian's package keeps it in
  # /etc/firebird/3.0/SYSDBA.password too). No password is committed.
  if ! dpkg-query -W -f='${Status}' firebird3.0-server 2>/dev/null | grep -q 'install ok installed'; then
    $SUDO install -d -m 0755 /etc/soranix
    if ! $SUDO test -s /etc/soranix/sysdba.password; then
      (umask 077 && head -c 16 /dev/urandom | od -An -tx1 | tr -d ' \n' | $SUDO tee /etc/soranix/sysdba.password >/dev/null)
      $SUDO chmod 0600 /etc/soranix/sysdba.password
    fi
    fb_password=$($SUDO head -n 1 /etc/soranix/sysdba.password)
    echo "firebird3.0-server shared/firebird/sysdba_password/first_install password $fb_password" | $SUDO debconf-set-selections
  fi
  echo "firebird3.0-server shared/firebird/enabled boolean true" | $SUDO debconf-set-selections
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
