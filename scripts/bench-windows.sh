#!/usr/bin/env bash
# Start-up of the Windows program under wine beside the SDL desktop program, to the first frame:
# each probe is the program cut short right after painting (presenting) its first menu frame,
# timed as the whole life of its process. Both run on one Xvfb screen with openbox (the window
# tests' tests/windows/xsession.py), alternating run by run.
# The figures of the Windows section of docs/performance.md.
# Usage: scripts/bench-windows.sh [RUNS]     (default 50; the "bench" and "windows" presets' builds)
# (It runs itself again inside its X screen, with --in-x after RUNS.)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
native=$root/build/bench
windows=$root/build/windows
runs=${1:-50}
# The figures are medians and 10 % / 90 % points: they need two runs at least.
if ! [[ $runs =~ ^[0-9]+$ ]] || [ "$runs" -lt 2 ]; then
  echo "bench-windows.sh: RUNS must be a whole number of at least 2, not '$runs'" >&2
  exit 2
fi
export DBUS_SESSION_BUS_ADDRESS=disabled:

if [ "${2:-}" != --in-x ]; then
  (cd "$root" && cmake --preset bench >/dev/null &&
     cmake --build --preset bench --target gaikaku-startup-probe gaikaku-sdl-floor >/dev/null)
  (cd "$root" && cmake --preset windows >/dev/null &&
     cmake --build --preset windows --target gaikaku-startup-probe gaikaku-win32-floor >/dev/null)
  # The rest in an X screen of its own, with a window manager for both programs: without one,
  # wine waits 2 s at exit for the window to be withdrawn.
  exec /usr/bin/python3 "$root/tests/windows/xsession.py" run 1280x1024 -- "$0" "$runs" --in-x
fi

work=$(mktemp -d /tmp/gaikaku-bench-windows.XXXXXX)
cleanup() {
  [ -z "${WINEPREFIX:-}" ] || wineserver -k >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

# Wine in a prefix of its own, as the window tests make theirs (its server's folder in the work
# folder too, not left in /tmp); output to files, never a pipe.
export TMPDIR=$work HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share \
  XDG_CACHE_HOME=$work/home/.cache WINEPREFIX=$work/wineprefix WINEARCH=win64 WINEDEBUG=-all \
  WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
mkdir -p "$HOME" "$WINEPREFIX"
wine wineboot --init >"$work/wineboot.log" 2>&1
wineserver -w

python3 - "$native" "$windows" "$runs" "$work" <<'PY'
# Warm: the prefix's wineserver already running (as for every start after the first in a
# session of wine); cold: each run starts the server itself, which then lingers and goes.
import os, statistics, subprocess, sys, time
native, windows, runs, work = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
programs = {
    "floor": [f"{native}/bench/gaikaku-sdl-floor"],
    "sdl": [f"{native}/bench/gaikaku-startup-probe"],
    "wine floor": ["wine", f"{windows}/win32/gaikaku-win32-floor.exe"],
    "wine": ["wine", f"{windows}/win32/gaikaku-startup-probe.exe"],
}
def timed(argv):
    with open(f"{work}/run.log", "w") as log:
        t0 = time.perf_counter()
        subprocess.run(argv, check=True, stdout=log, stderr=log, stdin=subprocess.DEVNULL)
        return time.perf_counter() - t0
def server(*args):
    with open(f"{work}/server.log", "w") as log:
        subprocess.run(["wineserver", *args], check=True, stdout=log, stderr=log)

times = {name: [] for name in programs}
server("-p")
for i in range(runs + 5):
    for name, argv in programs.items():
        t = timed(argv)
        if i >= 5:  # the first five of each warm the caches
            times[name].append(t)
server("-k")
server("-w")
cold = []
for _ in range(max(5, runs // 5)):
    cold.append(timed(programs["wine"]))
    server("-w")  # until the server the run started has gone again

def line(label, t):
    q = statistics.quantiles(t, n=10)
    print(f"{label:52} median {1000 * statistics.median(t):7.1f} ms  "
          f"(10%: {1000 * q[0]:.1f}, 90%: {1000 * q[-1]:.1f}, {len(t)} runs)")
line("bare SDL window, one black frame", times["floor"])
line("SDL desktop program, first menu frame presented", times["sdl"])
line("bare Win32 window under wine, one black paint", times["wine floor"])
line("gaikaku.exe under wine, first menu frame painted", times["wine"])
line("gaikaku.exe under wine, wineserver not running", cold)
sdl, wine = statistics.median(times["sdl"]), statistics.median(times["wine"])
pairs = [w / s for w, s in zip(times["wine"], times["sdl"])]
print(f"{'ratio of medians gaikaku.exe (wine) / SDL program':52} {wine / sdl:.2f}"
      f"  (median of run-by-run ratios {statistics.median(pairs):.2f})")
floor = statistics.median(times["wine floor"])
print(f"{'ratio of medians gaikaku.exe / bare Win32 window':52} {wine / floor:.2f}")
PY
