#!/usr/bin/env bash
# Runs the soak test (a million random keys, a far-off vertex) in the Release build of the
# benchmarks (the "bench" preset, build/bench), then again under AddressSanitizer and UBSan (the
# "soak-asan" preset, build/soak-asan). The benchmarks are built alongside, so that they keep
# compiling.
# Usage: scripts/test-soak.sh
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset bench >/dev/null
cmake --build --preset bench
ctest --preset bench

cmake --preset soak-asan >/dev/null
cmake --build --preset soak-asan --target gaikaku-soak
ctest --preset soak-asan
