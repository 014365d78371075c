#!/usr/bin/env bash
# Sets everything up, builds, and runs the converter's main job.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
# Until the converter's window exists: check the shipped merger list and show it.
build/bin/cvdata check --packed build/bin/data/CV_data.dat
build/bin/cvdata unpack --utf8 build/bin/data/CV_data.dat
