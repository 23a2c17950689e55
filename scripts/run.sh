#!/usr/bin/env bash
# Sets up what is missing, builds the desktop program and the replay tool (the "run" preset, in
# build/run, a folder no other script configures), and starts the lesson in a window.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh run
cmake --preset run >/dev/null
cmake --build --preset run
exec build/run/desktop/gaikaku "$@"
