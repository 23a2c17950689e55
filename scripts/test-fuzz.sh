#!/usr/bin/env bash
# Builds the fuzz targets with clang (the "fuzz" preset, build/fuzz): the key stream and the
# window session's events; runs their seed corpora through CTest, then fuzzes each for a bounded
# time; fails on a crash, hang or leak.
# Usage: scripts/test-fuzz.sh     GAIKAKU_FUZZ_SECONDS sets each target's time (default 45).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
seconds=${GAIKAKU_FUZZ_SECONDS:-45}
build=$root/build/fuzz

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
ctest --preset fuzz

# New inputs go into a working corpus in the build folder; the committed seeds stay as they are.
# fuzz TARGET SEEDS: runs one target; prints its closing lines.
failed=0 passed=0
fuzz() {
  local target=$1 seeds=$2
  local work=$build/fuzz-work/$target
  rm -rf "$work/artifacts"
  mkdir -p "$work/corpus" "$work/artifacts"
  local log=$work/fuzz.log status=0
  "$build/fuzz/$target" "$work/corpus" "$seeds" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=512 -max_len=4096 \
    -print_final_stats=1 -artifact_prefix="$work/artifacts/" >"$log" 2>&1 || status=$?
  tail -n 12 "$log"
  local runs
  runs=$(grep -o 'Done [0-9]* runs in [0-9]* second' "$log" | tail -n 1 || true)
  if [ "$status" -ne 0 ]; then
    echo "$target: libFuzzer exited with status $status; inputs that failed:"
    ls -1 "$work/artifacts" || true
    failed=$((failed + 1))
    return
  fi
  echo "$target: ${runs:-no summary}s, corpus $(ls -1 "$work/corpus" | wc -l) inputs, no crash, hang or leak"
  passed=$((passed + 1))
}
fuzz gaikaku-fuzz-keys "$root/fuzz/corpus"
fuzz gaikaku-fuzz-window "$root/fuzz/window-corpus"
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
