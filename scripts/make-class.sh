#!/usr/bin/env bash
# Makes the class's folder, served beside the site as class/ (scripts/class-server.sh): the
# teacher's page (teacher.html, teacher.js), the pupil's side that the site loads only when a
# class is joined (class.js), and the thumbnails' core (gaikaku-thumbs.js, built beside the page
# by the web preset). The NATS client and esbuild come from web/test/package-lock.json.
# Usage: scripts/make-class.sh THUMBS_JS OUT_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
thumbs=$1 out=$2
[ -f web/test/node_modules/esbuild/lib/main.js ] || (cd web/test && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
rm -rf "$out"
mkdir -p "$out"
node web/class/build.mjs "$out"
cp web/class/teacher.html "$thumbs" "$out/"
