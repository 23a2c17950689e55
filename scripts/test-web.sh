#!/usr/bin/env bash
# Builds the web page (build-web/web/gaikaku.html) with emscripten and tests it in headless
# Chromium against the native replay tool: frames, keys, end and restart, layout, drags, held
# keys, saving the picture, random keys.
# Usage: scripts/test-web.sh [NATIVE_BUILD_DIR]
#   NATIVE_BUILD_DIR holds (or gets) gaikaku-replay; default build-web-native, configured here.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)
# emcc's optimiser needs Debian's node modules (acorn and friends).
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
export DBUS_SESSION_BUS_ADDRESS=disabled:

native=${1:-build-web-native}
if [ ! -f "$native/CMakeCache.txt" ]; then
  cmake -S . -B "$native" -G Ninja -DGAIKAKU_WERROR=ON -DGAIKAKU_DESKTOP=OFF -DGAIKAKU_TESTS=OFF \
    -DGAIKAKU_BENCHMARKS=OFF >/dev/null
fi
cmake --build "$native" --target gaikaku-replay -j "$jobs"
native=$(cd "$native" && pwd)

emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel -DGAIKAKU_WERROR=ON >/dev/null
cmake --build build-web -j "$jobs"
page=$root/build-web/web/gaikaku.html
echo "gaikaku.html: $(wc -c <"$page") bytes, $(gzip -9c "$page" | wc -c) bytes gzipped"

cd web/test
npm ci --no-audit --no-fund --loglevel=error
export GAIKAKU_PAGE=$page GAIKAKU_REPLAY=$native/gaikaku-replay
tap=$(mktemp)
trap 'rm -f "$tap"' EXIT
status=0
node --test --test-reporter=tap --test-reporter-destination=stdout \
  --test-reporter=tap --test-reporter-destination="$tap" page.test.mjs layout.test.mjs drag.test.mjs hold.test.mjs \
  save.test.mjs fuzz.test.mjs || status=$?
passed=$(sed -n 's/^# pass \([0-9]*\)$/\1/p' "$tap" | tail -n 1)
failed=$(sed -n 's/^# fail \([0-9]*\)$/\1/p' "$tap" | tail -n 1)
echo "web: ${passed:-0} passed, ${failed:-0} failed"
if [ "$status" -eq 0 ] && [ "${passed:-0}" -eq 0 ]; then status=1; fi
exit "$status"
