#!/usr/bin/env bash
# Installs what is missing, builds, creates the demo data folder when there
# is none, and starts Vantrel on it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-packages.sh
scripts/build.sh
data="${VANTREL_DATA:-$PWD/demo-data}"
if [ ! -e "$data/COMPANY.DBF" ]; then
  build/bin/vantrelctl init "$data" --demo
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "There is no display to show Vantrel on (DISPLAY is not set)."
  echo "To run it on a virtual screen:  xvfb-run -a scripts/run-demo.sh"
  exit 1
fi
export VANTREL_DATA="$data"
exec build/bin/Vantrel
