#!/usr/bin/env bash
# Regenerates the reference pictures and states (tests/references/) and the README's pictures
# (docs/images/) with the replay tool, from the list in tests/references/cases.txt.
# Usage: tools/make-references.sh [BUILD_DIR]
#   BUILD_DIR: a configured build folder, where gaikaku-replay is brought up to date; without
#   one, the "run" preset's folder build/run (configured here when it is not yet).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
if [ $# -ge 1 ]; then
  build=$(cd "$1" && pwd)
  cmake --build "$build" --target gaikaku-replay >/dev/null
else
  build=$root/build/run
  cmake --preset run >/dev/null
  cmake --build --preset run --target gaikaku-replay >/dev/null
fi
replay=$build/gaikaku-replay
refs=tests/references

# Whatever no case makes any more goes.
find "$refs" -maxdepth 1 \( -name '*.png' -o -name '*.txt' \) ! -name cases.txt -delete
count=0
while read -r picture keys; do
  case $picture in '' | '#'*) continue ;; esac
  name=$(basename "$picture" .png)
  mkdir -p "$(dirname "$picture")"
  "$replay" --keys "${keys:-}" --png "$picture" --state --text >"$refs/$name.txt"
  count=$((count + 1))
done <"$refs/cases.txt"
echo "$count pictures and reports written (tests/references/, docs/images/); check them, then commit"
