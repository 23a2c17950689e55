#!/usr/bin/env bash
# Builds the key-stream fuzz target with clang (the "fuzz" preset, build/fuzz), runs its seed
# corpus through CTest, then fuzzes for a bounded time; fails on a crash, hang or leak.
# Usage: scripts/test-fuzz.sh     GAIKAKU_FUZZ_SECONDS sets the fuzzing time (default 60).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
seconds=${GAIKAKU_FUZZ_SECONDS:-60}
build=$root/build/fuzz

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
ctest --preset fuzz

# New inputs go into a working corpus in the build folder; the committed seeds stay as they are.
work=$build/fuzz-work
rm -rf "$work/artifacts"
mkdir -p "$work/corpus" "$work/artifacts"
log=$work/fuzz.log
status=0
"$build/fuzz/gaikaku-fuzz-keys" "$work/corpus" "$root/fuzz/corpus" \
  -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=512 -max_len=4096 \
  -print_final_stats=1 -artifact_prefix="$work/artifacts/" >"$log" 2>&1 || status=$?

tail -n 25 "$log"
runs=$(grep -o 'Done [0-9]* runs in [0-9]* second' "$log" | tail -n 1 || true)
if [ "$status" -ne 0 ]; then
  echo "fuzz: libFuzzer exited with status $status; inputs that failed:"
  ls -1 "$work/artifacts" || true
  echo "fuzz: 0 passed, 1 failed"
  exit 1
fi
echo "fuzz: ${runs:-no summary}s, corpus $(ls -1 "$work/corpus" | wc -l) inputs, no crash, hang or leak"
echo "fuzz: 1 passed, 0 failed"
