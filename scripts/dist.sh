#!/usr/bin/env bash
# Puts the files a teacher copies into dist/: gaikaku.html (the lesson in any browser, one file),
# gaikaku.exe (the lesson on Windows, one file) and site/ (the lesson for a web server: installable,
# offline after the first visit), and class/ (a class's teacher page and the pupils' part,
# served beside site/ by scripts/class-server.sh), built as the tests build them, and prints their
# sizes and SHA-256 sums.
# Usage: scripts/dist.sh      (needs the packages of `scripts/install-deps.sh test`)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
# emcc's optimiser needs Debian's node modules (acorn and friends).
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

for tool in emcmake x86_64-w64-mingw32-g++-win32 cmake ninja sha256sum; do
  command -v "$tool" >/dev/null || { echo "dist: $tool is missing: run scripts/install-deps.sh test" >&2; exit 1; }
done

quiet() {  # COMMAND...: runs it, showing its output only when it fails
  local log status=0
  log=$(mktemp)
  "$@" >"$log" 2>&1 || status=$?
  [ "$status" -eq 0 ] || cat "$log" >&2
  rm -f "$log"
  return "$status"
}

# The same presets as scripts/test-web.sh and the window tests (tests/windows) use.
quiet cmake --preset web
quiet cmake --build --preset web -j "$jobs"
quiet cmake --preset windows
quiet cmake --build --preset windows -j "$jobs" --target gaikaku

rm -rf dist
mkdir dist
cp build/web/web/gaikaku.html build/windows/win32/gaikaku.exe dist/
quiet scripts/make-site.sh dist/gaikaku.html dist/site
quiet scripts/make-class.sh build/web/web/class/gaikaku-thumbs.js dist/class
echo "dist/ (copy these to a USB stick, a shared folder or a web server):"
for file in gaikaku.html gaikaku.exe; do
  printf '  %-13s %9d bytes  SHA-256 %s\n' "$file" "$(stat -c %s "dist/$file")" \
    "$(sha256sum "dist/$file" | cut -d' ' -f1)"
done
echo "dist/site/ (put the whole folder on a web server, under any path):"
(cd dist/site && find . -type f | sort | while read -r file; do
  printf '  %-28s %9d bytes\n' "${file#./}" "$(stat -c %s "$file")"
done)
printf '  %-28s %9d bytes\n' "in all" "$(find dist/site -type f -exec cat {} + | wc -c)"
echo "dist/class/ (a class: scripts/class-server.sh serves it beside site/ as class/)"
(cd dist/class && find . -type f | sort | while read -r file; do
  printf '  %-28s %9d bytes, %7d gzipped\n' "${file#./}" "$(stat -c %s "$file")" "$(gzip -9c "$file" | wc -c)"
done)
