#!/usr/bin/env bash
# Sets up what is missing, builds, and starts the lesson in a desktop window.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh run
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DGAIKAKU_TESTS=OFF -DGAIKAKU_BENCHMARKS=OFF >/dev/null
cmake --build build --target gaikaku
exec build/desktop/gaikaku
