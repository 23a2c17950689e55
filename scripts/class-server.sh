#!/usr/bin/env bash
# Runs a class on this computer: nats-server (Debian's, with its WebSocket listener and JetStream)
# and a web server for dist/site/ (and dist/class/ as its class/), both on the loopback address unless told the school's address;
# prints "teacher: URL" (the teacher's page) and "pupils: URL" (the join address its QR code
# shows) on standard output, and stops both, leaving nothing behind, on SIGTERM or Ctrl+C.
# Usage: scripts/class-server.sh [--host ADDRESS] [--port N] [--ws-port N] [--store DIR] [--public URL]
#   (after scripts/dist.sh)
#   --store DIR keeps the class (its codes, its streams) in DIR across restarts instead of a
#   temporary folder removed at the end; --public https://HOST/ prints the addresses under it and
#   tells the pages the broker is at wss://HOST/nats (behind deploy/nginx-gaikaku-class.conf).
#   GAIKAKU_CLASS_HOST=ADDRESS is --host; GAIKAKU_CLASS_SITE and GAIKAKU_CLASS_FILES serve
#   other folders in place of dist/site and dist/class.
set -euo pipefail
cd "$(dirname "$0")/.."
site=${GAIKAKU_CLASS_SITE:-dist/site} class_files=${GAIKAKU_CLASS_FILES:-dist/class}
for file in "$site/index.html" "$class_files/teacher.html"; do
  [ -f "$file" ] || { echo "class-server: $file is missing: run scripts/dist.sh" >&2; exit 1; }
done
command -v nats-server >/dev/null || { echo "class-server: nats-server is missing: run scripts/install-deps.sh run" >&2; exit 1; }
[ -d web/test/node_modules/@nats-io/jetstream ] || (cd web/test && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
exec node --experimental-websocket --no-warnings web/class/server.mjs "$site" "$class_files" "$@"
