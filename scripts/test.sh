#!/usr/bin/env bash
# Sets up what is missing, builds with warnings as errors, and runs every test: unit, reference-
# picture and end-to-end tests (plain and under AddressSanitizer + UBSan), the desktop window and
# gaikaku.exe under wine in Xvfb (tests/windows, pytest), the browser page in Chromium, Firefox and
# WebKit, a bounded fuzzing run and the soak test.
# Each build has its own preset and folder (CMakePresets.json); build/run, which scripts/run.sh
# uses, is never touched here. A stage that finds no tests fails.
set -euo pipefail
cd "$(dirname "$0")/.."
export DBUS_SESSION_BUS_ADDRESS=disabled:
jobs=$(nproc)

scripts/install-deps.sh test

stage() { printf '\n=== %s ===\n' "$*"; }

stage "build (warnings are errors)"
cmake --preset dev >/dev/null
cmake --build --preset dev

stage "tests"
ctest --preset dev -j "$jobs"

# The window tests (pytest, tests/windows) in a few worker processes (pytest-xdist), each with X
# screens of its own. pytest's status 5 (no test collected) fails the stage like any failure.
window_tests() {  # PYTEST ARGUMENTS...
  local status=0
  pytest tests/windows -n "$window_workers" "$@" || status=$?
  [ "$status" -ne 5 ] || echo "window tests: none collected"
  return "$status"
}
window_workers=$(( jobs < 6 ? jobs : 6 ))

stage "tests under AddressSanitizer and UBSan"
cmake --preset asan >/dev/null
cmake --build --preset asan
ctest --preset asan -j "$jobs"
# The desktop program's own window tests with this build: each run ends with its leak check.
window_tests --build-dir build/asan -k "desktop and not cleanup"

stage "windows: the desktop window and gaikaku.exe under wine"
window_tests
stage web
scripts/test-web.sh build/dev
stage fuzz
scripts/test-fuzz.sh
stage soak
scripts/test-soak.sh

stage dist
scripts/dist.sh

stage "all tests passed"
