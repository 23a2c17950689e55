#!/usr/bin/env bash
# Runs a class on this computer: nats-server (Debian's, with its WebSocket listener and JetStream)
# and a web server for dist/site/, both on the loopback address unless told the school's address;
# prints "teacher: URL" (the teacher's page) and "pupils: URL" (the join address its QR code
# shows) on standard output, and stops both, leaving nothing behind, on SIGTERM or Ctrl+C.
# Usage: scripts/class-server.sh [--host ADDRESS] [--port N] [--ws-port N]   (after scripts/dist.sh)
#   GAIKAKU_CLASS_HOST=ADDRESS is --host; GAIKAKU_CLASS_SITE=DIR serves another site folder.
set -euo pipefail
cd "$(dirname "$0")/.."
site=${GAIKAKU_CLASS_SITE:-dist/site}
[ -f "$site/teacher.html" ] || { echo "class-server: $site/teacher.html is missing: run scripts/dist.sh" >&2; exit 1; }
command -v nats-server >/dev/null || { echo "class-server: nats-server is missing: run scripts/install-deps.sh run" >&2; exit 1; }
[ -d web/test/node_modules/@nats-io/jetstream ] || (cd web/test && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
exec node --experimental-websocket --no-warnings web/class/server.mjs "$site" "$@"
