#!/usr/bin/env bash
# Renders the screenshots of the README and the help pages into help/images/, from a build in
# build/ (scripts/build.sh) with the Firebird server running and build/bin/data/DAT.FDB in
# place (scripts/firebird.sh). Uses Xvfb when it is there, the offscreen platform otherwise.
set -euo pipefail
cd "$(dirname "$0")/../.."
ninja -C build soranix_screenshots
mkdir -p help/images
if command -v xvfb-run >/dev/null; then
  xvfb-run -a -s "-screen 0 1280x1024x24" build/bin/soranix_screenshots help/images
else
  QT_QPA_PLATFORM=offscreen build/bin/soranix_screenshots help/images
fi
