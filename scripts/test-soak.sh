#!/usr/bin/env bash
# Runs the soak test (a million random keys, a far-off vertex) in a built tree, then again under
# AddressSanitizer and UBSan in its own build.
# Usage: scripts/test-soak.sh [BUILD]   BUILD (default build) must be configured with benchmarks on;
#        the sanitizer build goes to BUILD-soak-asan.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
case $build in /*) ;; *) build=$root/$build ;; esac
asan=$build-soak-asan

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGAIKAKU_WERROR=ON >/dev/null
fi
ninja -C "$build" gaikaku-soak
ctest --test-dir "$build" -L soak --output-on-failure

cmake -S "$root" -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGAIKAKU_WERROR=ON \
  -DGAIKAKU_DESKTOP=OFF -DGAIKAKU_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer" \
  >/dev/null
ninja -C "$asan" gaikaku-soak
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir "$asan" -L soak --output-on-failure
