#!/usr/bin/env bash
# Measures the figures of docs/performance.md: key cost, start-up against a bare SDL program, and
# peak memory through a whole lesson. Release build in build-bench (or $GAIKAKU_BENCH_BUILD).
# Usage: scripts/bench.sh keys|startup|memory|machine|all
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${GAIKAKU_BENCH_BUILD:-$root/build-bench}
out=$build/bench-results
export DBUS_SESSION_BUS_ADDRESS=disabled:

configure() {
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGAIKAKU_WERROR=ON -DGAIKAKU_TESTS=OFF -DGAIKAKU_BENCHMARKS=ON >/dev/null
  ninja -C "$build" "$@" >/dev/null
  mkdir -p "$out"
}

# Runs a command under a fresh 24-bit Xvfb screen.
under_xvfb() { xvfb-run -a -s "-screen 0 1280x1024x24" "$@"; }

keys() {
  configure gaikaku-bench-keys
  "$build/bench/gaikaku-bench-keys" --benchmark_counters_tabular=true \
    --benchmark_out="$out/keys.json" --benchmark_out_format=json "$@" >"$out/keys.txt" 2>&1
  python3 - "$out/keys.json" <<'PY'
import json, sys
data = json.load(open(sys.argv[1]))
print(f"{'key cost (arrival to ARGB frame)':46} {'median':>9} {'p99':>9} {'max':>9} {'median':>8} {'p99':>8}")
print(f"{'':46} {'us':>9} {'us':>9} {'us':>9} {'of 60Hz':>8} {'of 60Hz':>8}")
for b in data["benchmarks"]:
    name = b["name"].replace("/manual_time", "")
    if name.startswith("KeyCost/"):
        print(f"{name[8:]:46} {b['median_us']:9.1f} {b['p99_us']:9.1f} {b['max_us']:9.1f}"
              f" {100*b['median_frac60Hz']:7.2f}% {100*b['p99_frac60Hz']:7.2f}%")
    else:
        print(f"{name:46} {b['real_time']:9.1f}   (mean of one piece of a redraw)")
PY
}

startup() {
  configure gaikaku-sdl-floor gaikaku-startup-probe
  under_xvfb python3 - "$build" "${GAIKAKU_STARTUP_RUNS:-100}" "$out/startup.json" <<'PY'
# The two programs alternate run by run, so that drift in a shared machine's load hits both alike.
import json, statistics, subprocess, sys, time
build, runs, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
programs = {"floor": f"{build}/bench/gaikaku-sdl-floor", "gaikaku": f"{build}/bench/gaikaku-startup-probe"}
times = {name: [] for name in programs}
for i in range(runs + 5):
    for name, path in programs.items():
        t0 = time.perf_counter()
        subprocess.run([path], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if i >= 5:  # the first five of each warm the caches
            times[name].append(time.perf_counter() - t0)
json.dump(times, open(out, "w"))
def line(label, t):
    q = statistics.quantiles(t, n=10)
    print(f"{label:40} median {1000*statistics.median(t):6.1f} ms  (10%: {1000*q[0]:.1f}, 90%: {1000*q[-1]:.1f}, {len(t)} runs)")
line("bare SDL window, one black frame", times["floor"])
line("gaikaku, first menu frame presented", times["gaikaku"])
pairs = [g / f for g, f in zip(times["gaikaku"], times["floor"])]
print(f"{'ratio of medians gaikaku / bare SDL':40} {statistics.median(times['gaikaku']) / statistics.median(times['floor']):.2f}"
      f"  (median of run-by-run ratios {statistics.median(pairs):.2f})")
PY
}

memory() {
  configure gaikaku gaikaku-sdl-floor
  under_xvfb "$0" memory-in-x
}

# Inside the X server: the desktop program through all four lessons, typed by xdotool, under
# /usr/bin/time for its peak resident set; then the bare SDL program for comparison.
memory_in_x() {
  local rss=$out/rss-gaikaku.txt
  rm -f "$rss"
  timeout 120 /usr/bin/time -f '%M %e %x' -o "$rss" "$build/desktop/gaikaku" 2>/dev/null &
  local pid=$!
  # The window id changes when the renderer is made: wait, then take the visible one.
  timeout 20 xdotool search --sync --onlyvisible --classname gaikaku >/dev/null
  sleep 0.5
  local wid
  wid=$(xdotool search --onlyvisible --classname gaikaku | tail -n 1)
  xdotool windowfocus --sync "$wid"
  local sides=(3 4 5 6) i keys
  for i in 0 1 2 3; do
    keys=("$((i + 1))" Right Right Up Up Left Down 6 6 8 4 2 1)
    for _ in $(seq 0 $((4 * sides[i]))); do keys+=(space); done
    if [ "$i" -lt 3 ]; then keys+=(9); else keys+=(1); fi
    xdotool key --delay 40 "${keys[@]}"
  done
  local status=0
  wait "$pid" || status=$?
  if [ "$status" -ne 0 ] || [ ! -s "$rss" ]; then
    echo "memory: the desktop program did not end by itself after the four lessons (status $status)" >&2
    return 1
  fi
  read -r kib seconds code <"$rss"
  echo "gaikaku through all four lessons: peak RSS $((kib / 1024)) MiB ($kib KiB), ran ${seconds} s, exit status $code"
  /usr/bin/time -f '%M' -o "$out/rss-floor.txt" "$build/bench/gaikaku-sdl-floor"
  read -r kib <"$out/rss-floor.txt"
  echo "bare SDL window, one black frame: peak RSS $((kib / 1024)) MiB ($kib KiB)"
}

machine() {
  echo "cpu: $(lscpu | sed -n 's/^Model name: *//p'), $(nproc) cores; memory: $(free -g | awk '/^Mem:/{print $2}') GiB"
  echo "system: $(. /etc/os-release; echo "$PRETTY_NAME"), kernel $(uname -r), $(g++ --version | head -1)"
}

case ${1:-all} in
  keys) shift; keys "$@" ;;
  startup) startup ;;
  memory) memory ;;
  memory-in-x) memory_in_x ;;
  machine) machine ;;
  all) machine; keys; startup; memory ;;
  *) echo "usage: $0 keys|startup|memory|machine|all" >&2; exit 2 ;;
esac
