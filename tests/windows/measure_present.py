"""A measurement, not a test (run only when named: pytest tests/windows/measure_present.py -s):
what showing one changed frame costs each window, by its own report ("present US"), fullscreen on
a 1366 x 768 screen (the picture 1228 x 768), 120 edit moves in the hexagon. Under wine the figure
for gaikaku.exe is only indicative of Windows. GAIKAKU_MEASURE_EXE measures another build of it."""

import os
import statistics

from test_sizes import _wait_size_saying_windows_own

MOVES = 120


def test_present_cost(app):
    other = os.environ.get("GAIKAKU_MEASURE_EXE") if app.kind.name == "windows" else None
    win = app.start("--fullscreen", screen="1366x768", program=other or None)
    _wait_size_saying_windows_own(win, "1366x768")
    win.press("4", "4")
    before = len(win.reported("present"))
    for i in range(MOVES):
        frames = len(win.reported("frame"))
        win.window.key("Right" if i % 2 == 0 else "Left")
        win.wait_reported(lambda r, f=frames: sum(1 for kind, _ in r if kind == "frame") > f, f"frame {frames + 1}")
    us = sorted(int(x) for x in win.reported("present")[before:])
    print(f"\n{app.kind.name} {other or ''}: {len(us)} frames presented, median {statistics.median(us):.0f} us, "
          f"10 % {us[len(us) // 10]} us, 90 % {us[len(us) * 9 // 10]} us")
