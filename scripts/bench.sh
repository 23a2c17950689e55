#!/usr/bin/env bash
# Measures the figures of docs/performance.md: key cost, one key through the window's scaling,
# start-up against a bare SDL program, and peak memory through a whole lesson. Release build of
# the "bench" preset (build/bench, which the soak test shares); X screens from the window tests' tests/windows/xsession.py
# (Debian's python3, with python3-numpy and python3-pil).
# Usage: scripts/bench.sh keys|window|startup|memory|machine|all
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/bench
out=$build/bench-results
export DBUS_SESSION_BUS_ADDRESS=disabled:

configure() {  # TARGETS...
  (cd "$root" && cmake --preset bench >/dev/null && cmake --build --preset bench --target "$@" >/dev/null)
  mkdir -p "$out"
}

xsession=(/usr/bin/python3 "$root/tests/windows/xsession.py")

# Runs a command in a fresh X screen (24-bit Xvfb of SIZE, openbox) that ends with it.
under_x() {  # SIZE COMMAND...
  local size=$1
  shift
  SDL_VIDEODRIVER=x11 "${xsession[@]}" run "$size" -- "$@"
}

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

# One key through the desktop window's texture and scaling, presented in a window of each size,
# with SDL's OpenGL renderer (Mesa's llvmpipe: no GPU) and its software renderer under Xvfb, and
# the software renderer on the dummy driver (no X server: the present costs nothing); beside them
# the window's surface with the program's own pixels (as the desktop has it without a GPU) and
# the floor, one cold copy of the window's bytes (the same in each of the three runs).
window() {
  configure gaikaku-bench-window
  local flags=(--benchmark_counters_tabular=true --benchmark_min_time=1 "$@")
  under_x 1920x1200 env SDL_RENDER_DRIVER=opengl "$build/bench/gaikaku-bench-window" "${flags[@]}" \
    --benchmark_out="$out/window-opengl.json" --benchmark_out_format=json >"$out/window-opengl.txt" 2>&1
  under_x 1920x1200 env SDL_RENDER_DRIVER=software "$build/bench/gaikaku-bench-window" "${flags[@]}" \
    --benchmark_out="$out/window-software.json" --benchmark_out_format=json >"$out/window-software.txt" 2>&1
  SDL_VIDEODRIVER=dummy SDL_RENDER_DRIVER=software "$build/bench/gaikaku-bench-window" "${flags[@]}" \
    --benchmark_out="$out/window-dummy.json" --benchmark_out_format=json >"$out/window-dummy.txt" 2>&1
  python3 - "$out/window-opengl.json" "$out/window-software.json" "$out/window-dummy.json" <<'PY'
import json, sys
names = {0: "Xvfb, OpenGL (llvmpipe)", 1: "Xvfb, SDL software", 2: "dummy driver, SDL software"}
print(f"{'one key, arrival to presented frame':36} {'picture':30} {'median':>8} {'p99':>8} {'median':>8} {'p99':>8} {'hand-over':>10}")
print(f"{'':36} {'':30} {'us':>8} {'us':>8} {'of 60Hz':>8} {'of 60Hz':>8} {'median us':>10}")
for i, path in enumerate(sys.argv[1:]):
    print(names[i])
    for b in json.load(open(path))["benchmarks"]:
        name = b["name"].replace("/manual_time", "").replace("WindowKey/", "")
        handover = f"{b['handover_median_us']:10.0f}" if "handover_median_us" in b else f"{'-':>10}"
        print(f"  {name:34} {b.get('label', ''):30} {b['median_us']:8.0f} {b['p99_us']:8.0f}"
              f" {100*b['median_frac60Hz']:7.1f}% {100*b['p99_frac60Hz']:7.1f}% {handover}")
PY
}

startup() {
  configure gaikaku-sdl-floor gaikaku-startup-probe
  under_x 1280x1024 python3 - "$build" "${GAIKAKU_STARTUP_RUNS:-100}" "$out/startup.json" <<'PY'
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
  configure gaikaku gaikaku-replay gaikaku-sdl-floor
  under_x 1280x1024 "$0" memory-in-x
}

# In the X screen: the desktop program through all four lessons, typed by xdotool, under
# /usr/bin/time for its peak resident set; then the bare SDL program for comparison.
memory_in_x() {
  local rss=$out/rss-gaikaku.txt
  rm -f "$rss"
  /usr/bin/time -f '%M %e %x' -o "$rss" "$build/desktop/gaikaku" >"$out/memory-program.log" 2>&1 &
  local pid=$!
  # The window belongs to the child of /usr/bin/time: wait for its menu, then type.
  "${xsession[@]}" menu "$pid" "$build/gaikaku-replay" || { kill "$pid"; return 1; }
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
  window) shift; window "$@" ;;
  startup) startup ;;
  memory) memory ;;
  memory-in-x) memory_in_x ;;  # memory's own step, in its X screen
  machine) machine ;;
  all) machine; keys; window; startup; memory ;;
  *) echo "usage: $0 keys|window|startup|memory|machine|all" >&2; exit 2 ;;
esac
