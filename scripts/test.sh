#!/usr/bin/env bash
# Sets up what is missing, builds with warnings as errors, and runs every test: unit, reference-
# picture and end-to-end tests (plain and under AddressSanitizer + UBSan), the desktop window
# under Xvfb, the browser page in Chromium, Firefox and WebKit, a bounded fuzzing run and the soak test.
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

stage "tests under AddressSanitizer and UBSan"
cmake --preset asan >/dev/null
cmake --build --preset asan
ctest --preset asan -j "$jobs"

stage desktop
scripts/test-desktop.sh build/dev
stage web
scripts/test-web.sh build/dev
stage fuzz
scripts/test-fuzz.sh
stage soak
scripts/test-soak.sh

stage "windows and dist"
scripts/test-windows.sh build/dev  # gaikaku.exe under wine
scripts/dist.sh

stage "all tests passed"
