#!/usr/bin/env bash
# Sets up what is missing, builds everything with warnings as errors, and runs every test:
# unit and end-to-end tests (plain and under AddressSanitizer + UBSan), the desktop window under
# Xvfb, the browser page in headless Chromium, a bounded fuzzing run and the soak test.
set -euo pipefail
cd "$(dirname "$0")/.."
export DBUS_SESSION_BUS_ADDRESS=disabled:
jobs=$(nproc)

scripts/install-deps.sh test

stage() { printf '\n=== %s ===\n' "$*"; }

stage "build (warnings are errors)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGAIKAKU_WERROR=ON >/dev/null
cmake --build build -j "$jobs"

stage "tests"
ctest --test-dir build --output-on-failure -j "$jobs" -LE soak

stage "tests under AddressSanitizer and UBSan"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGAIKAKU_WERROR=ON \
  -DGAIKAKU_BENCHMARKS=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer" \
  >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build-asan --output-on-failure -j "$jobs"

for part in desktop web fuzz soak; do
  if [ -x "scripts/test-$part.sh" ]; then
    stage "$part"
    "scripts/test-$part.sh" build
  fi
done

stage "windows and dist" && scripts/test-windows.sh build && scripts/dist.sh  # gaikaku.exe under wine

stage "all tests passed"
