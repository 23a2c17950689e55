#!/usr/bin/env bash
# Builds the web page (build/web/web/gaikaku.html) with emscripten and tests it in Chromium,
# Firefox and WebKit (Debian's chromium, firefox-esr and webkit2gtk-driver, all headless or on a
# private Xvfb screen) against the native replay tool: frames, keys, end and restart, layout,
# no zoom, drags, held keys, saving the picture, random keys, a stress run against the page's own log
# (Chromium); the site folder from a loopback server (installable, offline, updates, QR code);
# a class through a real nats-server on loopback (the teacher's thumbnails, pupils' pages, stopping
# the class), and behind Debian's nginx with TLS as a school runs it (Chromium);
# the joining of the page's modules (no browser); a class on a city's cluster of nats-servers and
# a school's leaf node (no browser), and the teacher's page reading through it (Chromium);
# and the driver layer itself on a page of its own. An engine that cannot start fails the run;
# none is skipped. A check that the engine itself failed under (a crashed page, a lost driver
# session) is run once more, and said so.
# Usage: scripts/test-web.sh [NATIVE_BUILD_DIR]
#   NATIVE_BUILD_DIR: a configured native build (scripts/test.sh gives build/dev) whose
#   gaikaku-replay is built here; default the "web-native" preset's build/web-native.
#   GAIKAKU_ENGINES="chromium firefox" tests only those engines (default: all three).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)
# emcc's optimiser needs Debian's node modules (acorn and friends).
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
export DBUS_SESSION_BUS_ADDRESS=disabled:

if [ $# -gt 0 ]; then
  native=$1
  if [ ! -f "$native/CMakeCache.txt" ]; then
    echo "test-web.sh: $native is no configured build (give a preset's folder, or none)" >&2
    exit 2
  fi
  cmake --build "$native" --target gaikaku-replay -j "$jobs"
else
  native=build/web-native
  cmake --preset web-native >/dev/null
  cmake --build --preset web-native --target gaikaku-replay -j "$jobs"
fi
native=$(cd "$native" && pwd)

cmake --preset web >/dev/null
cmake --build --preset web -j "$jobs"
page=$root/build/web/web/gaikaku.html
echo "gaikaku.html: $(wc -c <"$page") bytes, $(gzip -9c "$page" | wc -c) bytes gzipped"
site=$root/build/web/site
scripts/make-site.sh "$page" "$site" >/dev/null
echo "site/: $(find "$site" -type f -exec cat {} + | wc -c) bytes in all, qrcode.js $(wc -c <"$site/qrcode.js") bytes"
class_files=$root/build/web/class
scripts/make-class.sh "$root/build/web/web/class/gaikaku-thumbs.js" "$class_files"
echo "class/: class.js $(wc -c <"$class_files/class.js") bytes ($(gzip -9c "$class_files/class.js" | wc -c) gzipped), loaded only in a class"

cd web/test
# The drivers (playwright-core, puppeteer-core, selenium-webdriver) download no browser.
npm ci --no-audit --no-fund --loglevel=error
export GAIKAKU_PAGE=$page GAIKAKU_SITE=$site GAIKAKU_CLASS_FILES=$class_files GAIKAKU_REPLAY=$native/gaikaku-replay
tap=$(mktemp)
trap 'rm -f "$tap"' EXIT
read -r -a engines <<<"${GAIKAKU_ENGINES:-chromium firefox webkit}"
status=0
summary=()
total_passed=0 total_failed=0 total_skipped=0
for engine in "${engines[@]}"; do
  echo "# engine: $engine"
  started=$(date +%s%N)
  engine_status=0
  : >"$tap"
  if GAIKAKU_ENGINE=$engine node drivers/start.mjs | tee "$tap"; then
    # As many test files at once as there are CPUs to run them (node's own default is one fewer,
    # which is one at a time on two); the longest first, so that none is left to run alone at
    # the end.
    # --experimental-websocket: the class tests' pupils in node speak to the broker (Node 20).
    GAIKAKU_ENGINE=$engine node --experimental-websocket --test --test-concurrency="$jobs" --test-reporter=tap \
      --test-reporter-destination=stdout --test-reporter=tap --test-reporter-destination="$tap" \
      fuzz.test.mjs stress.test.mjs layout.test.mjs drag.test.mjs history.test.mjs hold.test.mjs page.test.mjs \
      classroom.test.mjs zoom.test.mjs site.test.mjs class.test.mjs class-pupils.test.mjs stop.test.mjs \
      tools.test.mjs thumbs.test.mjs cluster.test.mjs cluster-teacher.test.mjs save.test.mjs drivers.test.mjs nginx.test.mjs bundle.test.mjs \
      kept.test.mjs || engine_status=$?
  else
    engine_status=1
  fi
  seconds=$(( ($(date +%s%N) - started) / 1000000 ))
  seconds=$(printf '%d.%01d' $((seconds / 1000)) $((seconds % 1000 / 100)))
  passed=$(sed -n 's/^# pass \([0-9]*\)$/\1/p' "$tap" | tail -n 1)
  failed=$(sed -n 's/^# fail \([0-9]*\)$/\1/p' "$tap" | tail -n 1)
  skipped=$(sed -n 's/^# skipped \([0-9]*\)$/\1/p' "$tap" | tail -n 1)
  # Checks the engine itself failed under, run once more (helpers.mjs), each said in the TAP.
  retried=$(grep -c '^ *# retried once: ' "$tap" || true)
  passed=${passed:-0} failed=${failed:-0} skipped=${skipped:-0}
  # An engine that did not start, or ran nothing, fails even with no failed test.
  if [ "$engine_status" -ne 0 ] && [ "$failed" -eq 0 ]; then failed=1; fi
  if [ "$passed" -eq 0 ]; then engine_status=1 failed=$((failed > 0 ? failed : 1)); fi
  [ "$engine_status" -eq 0 ] || status=1
  line="$engine: $passed passed, $failed failed, $skipped skipped"
  [ "$retried" -eq 0 ] || line+=" ($retried retried after the engine's own failure)"
  echo "$line"
  summary+=("$line ($seconds s)")
  total_passed=$((total_passed + passed)) total_failed=$((total_failed + failed))
  total_skipped=$((total_skipped + skipped))
done
echo "# time per engine:"
printf '#   %s\n' "${summary[@]}"
echo "web: $total_passed passed, $total_failed failed, $total_skipped skipped"
exit "$status"
