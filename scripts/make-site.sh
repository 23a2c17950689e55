#!/usr/bin/env bash
# Makes the page's web-server folder (index.html, manifest, icons, service worker, QR encoder)
# from a built gaikaku.html. The QR encoder is npm's qrcode-generator, recorded in
# web/test/package-lock.json.
# Usage: scripts/make-site.sh PAGE OUT_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
page=$1 out=$2
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
emscripten=$(dirname "$(readlink -f "$(command -v emcc)")")
[ -f "$emscripten/third_party/terser/terser.js" ] || emscripten=/usr/share/emscripten
encoder=web/test/node_modules/qrcode-generator/dist/qrcode.js
if [ ! -f "$encoder" ]; then
  (cd web/test && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
fi
node web/site/make_site.cjs "$emscripten" "$page" "$encoder" "$out"
