#!/usr/bin/env bash
# Regenerates the README's pictures with the replay tool: tools/make-screenshots.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
replay=${1:-build}/gaikaku-replay
out=docs/images
mkdir -p "$out"

steps() { printf 'x%.0s' $(seq "$1"); }   # n gathering keys

"$replay" --png "$out/menu.png"
"$replay" --keys 1 --png "$out/triangle.png"
"$replay" --keys 2 --png "$out/quadrilateral.png"
"$replay" --keys 3 --png "$out/pentagon.png"
"$replay" --keys 4 --png "$out/hexagon.png"
# The pentagon reshaped: slot A three steps right, the digit slot two steps up.
"$replay" --keys '3{right}{right}{right}88' --png "$out/pentagon-edited.png"
# The quadrilateral's angles gathered at the centre, with the end prompt over them.
"$replay" --keys "21$(steps 17)" --png "$out/quadrilateral-gathered.png"
# The hexagon halfway: three angles gathered.
"$replay" --keys "41$(steps 12)" --png "$out/hexagon-gathering.png"
echo "pictures written to $out/"
