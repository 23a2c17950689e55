#!/usr/bin/env bash
# Builds the fuzz targets with clang (the "fuzz" preset, build/fuzz): the key stream, the
# window session's events and the texts read from outside; runs their seed corpora through
# CTest, then fuzzes each for a bounded time, as many side by side as there are CPUs (nproc);
# fails on a crash, hang or leak.
# Usage: scripts/test-fuzz.sh     GAIKAKU_FUZZ_SECONDS sets each target's time (default 45):
# on two CPUs the three take twice that, on three or more once.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
seconds=${GAIKAKU_FUZZ_SECONDS:-45}
build=$root/build/fuzz

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
ctest --preset fuzz

# New inputs go into a working corpus in the build folder; the committed seeds stay as they are.
# fuzz TARGET SEEDS: runs one target, its status into its folder's "status".
fuzz() {
  local target=$1 seeds=$2
  local work=$build/fuzz-work/$target
  local log=$work/fuzz.log status=0
  "$build/fuzz/$target" "$work/corpus" "$seeds" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=512 -max_len=4096 \
    -print_final_stats=1 -artifact_prefix="$work/artifacts/" >"$log" 2>&1 || status=$?
  echo "$status" >"$work/status"
}

# report TARGET: its closing lines and verdict; false when it failed.
report() {
  local target=$1
  local work=$build/fuzz-work/$target
  local log=$work/fuzz.log status
  status=$(cat "$work/status" 2>/dev/null || echo "none")
  tail -n 12 "$log"
  local runs
  runs=$(grep -o 'Done [0-9]* runs in [0-9]* second' "$log" | tail -n 1 || true)
  if [ "$status" != 0 ]; then
    echo "$target: libFuzzer exited with status $status; inputs that failed:"
    ls -1 "$work/artifacts" || true
    return 1
  fi
  echo "$target: ${runs:-no summary}s, corpus $(ls -1 "$work/corpus" | wc -l) inputs, no crash, hang or leak"
}

targets=(gaikaku-fuzz-keys gaikaku-fuzz-window gaikaku-fuzz-text)
seeds=("$root/fuzz/corpus" "$root/fuzz/window-corpus" "$root/fuzz/text-corpus")
for target in "${targets[@]}"; do
  rm -rf "$build/fuzz-work/$target/artifacts" "$build/fuzz-work/$target/status"
  mkdir -p "$build/fuzz-work/$target/corpus" "$build/fuzz-work/$target/artifacts"
done
# As many targets at a time as there are CPUs, each one process; the others wait their turn.
at_once=$(nproc)
running=()
# Whatever ends this script ends the fuzzers it started.
trap 'for pid in "${running[@]}"; do kill "$pid" 2>/dev/null || true; done' EXIT
for i in "${!targets[@]}"; do
  if [ "${#running[@]}" -ge "$at_once" ]; then
    wait "${running[0]}" || true
    running=("${running[@]:1}")
  fi
  fuzz "${targets[$i]}" "${seeds[$i]}" &
  running+=("$!")
done
for pid in "${running[@]}"; do wait "$pid" || true; done
running=()

failed=0 passed=0
for target in "${targets[@]}"; do
  if report "$target"; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
