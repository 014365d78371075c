#!/usr/bin/env bash
# The installation, from the build of scripts/test.sh: cmake --install into a scratch prefix,
# then the Debian package installed with apt-get, used by a user without a work database,
# and removed again. Each run gets a home folder of its own, so nothing stays behind.
set -euo pipefail
cd "$(dirname "$0")/.."
. .ci/sample.sh
version=$(sed -n 's/^project(soranix VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 0755 "$work"

# Runs the installed programs under $1 (bin/ with share/ beside it) as a fresh user.
check_installed() {
  local prefix=$1 home
  home=$(mktemp -d "$work/home-XXXXXX")
  [ "$("$prefix/bin/soranix-batch" --version)" = "soranix-batch $version" ]
  "$prefix/bin/cvdata" --version >/dev/null
  # The window programs answer without a display.
  (unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM && "$prefix/bin/soranix" --version && "$prefix/bin/tornel" --version) >/dev/null
  for file in share/applications/soranix.desktop share/icons/hicolor/48x48/apps/soranix.png bin/soranix bin/tornel \
    share/doc/soranix/copyright share/doc/soranix/changelog.Debian.gz share/man/man1/soranix-batch.1.gz; do
    [ -e "$prefix/$file" ] || { echo "missing after the install: $prefix/$file" >&2; return 1; }
  done
  mkdir -p "$home/files"
  write_sample "$home/files"
  HOME=$home XDG_DATA_HOME='' convert "$prefix/bin/soranix-batch" "$home/files"
  # The work database went to the user's data folder, not beside the read-only program.
  [ -f "$home/.local/share/soranix/DAT.FDB" ] || { echo "no work database in the user's data folder" >&2; return 1; }
}

cmake --install build --prefix "$work/prefix" >/dev/null
check_installed "$work/prefix"
echo "install-test: cmake --install works"

(cd "$work" && cpack --config "$OLDPWD/build/CPackConfig.cmake" -B "$work/package" >/dev/null)
deb=$(ls "$work"/package/soranix_*.deb)
# Debian's own check of the package: warnings are shown, an error fails.
lintian --fail-on error "$deb"
if dpkg-query -W -f='${Status}' soranix 2>/dev/null | grep -q 'install ok installed'; then
  echo "install-test: a soranix package is installed already; the package test would replace it" >&2
  exit 1
fi
trap 'apt-get remove -y -q --purge soranix >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
DEBIAN_FRONTEND=noninteractive apt-get install -y -q -o DPkg::Lock::Timeout=300 --no-install-recommends "$deb" >/dev/null
check_installed /usr
DEBIAN_FRONTEND=noninteractive apt-get remove -y -q -o DPkg::Lock::Timeout=300 --purge soranix >/dev/null
[ ! -e /usr/bin/soranix-batch ] && [ ! -e /usr/lib/soranix ] || { echo "the package left files behind" >&2; exit 1; }
echo "install-test: $(basename "$deb") installs, converts and is removed"
