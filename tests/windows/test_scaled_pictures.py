"""The scaled picture of every window is the core's: fullscreen on classroom screens, the desktop
window (through its surface, no GPU here) and gaikaku.exe under wine show, pixel for pixel, what
the core's SharpReduction makes of the same frame (the replay tool's --window picture), bars and all."""

import numpy as np
import pytest

from pictures import write_png
from test_sizes import _wait_size_saying_windows_own

HEXAGON = [("4", "4"), ("Right", "{right}"), ("Up", "{up}"), ("8", "8")]
SCREENS = ["1024x768", "1366x768", "1920x1080"]


def exactly(win, want, what):
    """The window's pixels now against `want`: None when the same, else where they differ."""
    shot = win.window.grab()
    if shot.shape == want.shape and np.array_equal(shot, want):
        return None
    n = len(list(win.report.glob("scaled-*-window.png"))) + 1
    write_png(win.report / f"scaled-{n:02d}-window.png", shot)
    write_png(win.report / f"scaled-{n:02d}-expected.png", want)
    if shot.shape != want.shape:
        return f"{what}: the window is {shot.shape[1]}x{shot.shape[0]}, expected {want.shape[1]}x{want.shape[0]}"
    wrong = (shot != want).any(axis=2)
    ys, xs = np.nonzero(wrong)
    return (f"{what}: {wrong.sum()} pixels differ, rows {ys.min()}-{ys.max()}, columns {xs.min()}-{xs.max()} "
            f"(pictures in {win.report}/scaled-{n:02d}-*.png)")


@pytest.mark.parametrize("screen", SCREENS)
def test_fullscreen_the_window_shows_the_cores_sharp_reduction(app, screen):
    win = app.start("--fullscreen", screen=screen)
    _wait_size_saying_windows_own(win, screen)
    win.press_all(*HEXAGON)  # each waits for the picture (at the fit, by pictures.compare)
    # Settled at the script's picture: now every pixel is the core's.
    mismatch = exactly(win, app.replay.window_picture(win.script, screen), f"{screen}, {win.script}")
    assert mismatch is None, mismatch
    win.press("Right", "{right}")
    mismatch = exactly(win, app.replay.window_picture(win.script, screen), f"{screen}, {win.script}")
    assert mismatch is None, mismatch
