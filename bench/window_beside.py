#!/usr/bin/env python3
"""Two builds of gaikaku-bench-window side by side: one key through the window's surface (changed
rows, edit moves in the hexagon) at the classroom sizes, and the floor of one cold copy of the
window's bytes, run by turns in fresh X screens so that a shared machine's load falls on both alike.
Prints each run's medians, then the median over the runs and its ratio to the cold copy.

Usage: bench/window_beside.py RUNS BEFORE AFTER [SIZE...]   (sizes default to the three below)
"""

import json
import os
import statistics
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
XSESSION = [sys.executable, str(ROOT / "tests/windows/xsession.py")]
SIZES = ["1280x800", "1366x768", "1024x768"]


def run(binary, sizes, out):
    pattern = "|".join(sizes)
    subprocess.run(XSESSION + ["run", "1920x1200", "--", binary, "--benchmark_min_time=1",
                               f"--benchmark_filter=WindowSurface/edit_move/({pattern})|ColdCopy/({pattern})",
                               f"--benchmark_out={out}", "--benchmark_out_format=json"],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   env={**os.environ, "SDL_VIDEODRIVER": "x11", "DBUS_SESSION_BUS_ADDRESS": "disabled:"})
    medians = {}
    for b in json.loads(Path(out).read_text())["benchmarks"]:
        kind, _, size = b["name"].replace("/manual_time", "").replace("/edit_move", "").partition("/")
        medians[(kind, size)] = b["median_us"]
    return medians


def main():
    runs, builds, sizes = int(sys.argv[1]), {"before": sys.argv[2], "after": sys.argv[3]}, sys.argv[4:] or SIZES
    results = {name: [] for name in builds}
    with tempfile.TemporaryDirectory() as work:
        for i in range(runs):
            for name, binary in builds.items():
                medians = run(binary, sizes, f"{work}/{name}.json")
                results[name].append(medians)
                load = os.getloadavg()[0]
                print(f"run {i + 1} {name:6} load {load:5.1f}  " + "  ".join(
                    f"{s} {medians[('WindowSurface', s)]:5.0f}/{medians[('ColdCopy', s)]:4.0f}"
                    f" ({medians[('WindowSurface', s)] / medians[('ColdCopy', s)]:.1f}x)" for s in sizes), flush=True)
    for name in builds:
        line = []
        for s in sizes:
            key = statistics.median(r[("WindowSurface", s)] for r in results[name])
            copy = statistics.median(r[("ColdCopy", s)] for r in results[name])
            ratios = sorted(r[("WindowSurface", s)] / r[("ColdCopy", s)] for r in results[name])
            line.append(f"{s}: key {key:.0f} us, cold copy {copy:.0f} us, {key / copy:.2f}x"
                        f" (runs {min(ratios):.1f} to {max(ratios):.1f}x)")
        print(f"{name}: " + "; ".join(line))


if __name__ == "__main__":
    main()
