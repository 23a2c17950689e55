"""A saved picture is told on the picture itself, fullscreen too: Ctrl+S puts a strip over the
picture's bottom edge (the core's large text on a ground of its own, the rest of the window the
core's scaled picture as it was); the strip goes by the session's own deadline, 4 s on the
program's clock, and leaves the picture exactly as before. Waited for on the program's report."""

import numpy as np
import pytest

from pictures import layout
from test_sizes import _wait_size_saying_windows_own

GATHERING = [("2", "2"), ("Right", "{right}"), ("1", "1"), ("a", "x")]
GROUND = (16, 32, 96)  # the strip's ground and ink (window/status_strip.h)
INK = (255, 255, 255)
STATUS_MS = 4000  # the window session's kStatusMs
SCREENS = ["1366x768", "1920x1080"]


def _strip_lines(report, after):
    """The report's strip lines after its `after`th line: (ms, "shown" or "gone") each."""
    found = []
    for kind, rest in report[after:]:
        if kind == "strip":
            ms, what = rest.split()
            found.append((int(ms), what))
    return found


def _reported(win, after, count, what):
    """Waits for the `count`th strip line after line `after` of the report, and returns it."""
    lines = win.wait_reported(lambda r: len(s := _strip_lines(r, after)) >= count and s,
                              f"the strip {what}")
    return lines[count - 1]


def _band(shot, want):
    """The rows where the window differs from `want`, as (first, end), or None."""
    rows = np.nonzero((shot != want).any(axis=(1, 2)))[0]
    return (int(rows.min()), int(rows.max()) + 1) if len(rows) else None


@pytest.mark.parametrize("screen", SCREENS)
def test_ctrl_s_shows_the_strip_over_the_bottom_edge_and_it_goes_after_4_s(app, screen):
    win = app.start("--fullscreen", screen=screen)
    _wait_size_saying_windows_own(win, screen)
    win.press_all(*GATHERING)
    plain = app.replay.window_picture(win.script, screen)
    assert np.array_equal(win.window.grab(), plain), "the picture before the save is the core's"
    fit = layout(*(int(n) for n in screen.split("x")))

    after = len(win.report_lines())
    win.window.key("ctrl+s")
    shown_ms, what = _reported(win, after, 1, "shown")
    assert what == "shown", f"the first strip line after Ctrl+S says {what}"
    shot = win.window.grab()
    band = _band(shot, plain)
    assert band is not None, "no strip on the window"
    first, end = band
    # Over the picture's bottom edge, the whole picture's width, of a height to read from afar
    # (at least 5 % of the picture), never more than a third of it.
    assert end == fit.y + fit.height, f"the strip ends at row {end}, the picture at {fit.y + fit.height}"
    assert 0.05 * fit.height <= end - first <= fit.height / 3, f"the strip is {end - first} rows high"
    strip = shot[first:end, fit.x:fit.x + fit.width]
    ground = (strip == GROUND).all(axis=2)
    ink = (strip == INK).all(axis=2)
    assert (ground | ink).all(), "the strip holds only its ground and its ink"
    assert ground[:, 0].all() and ground[:, -1].all(), "the ground covers the picture's whole width"
    assert 0.02 < ink.mean() < 0.5, f"text on the strip: {100 * ink.mean():.1f} % ink"
    # The rest of the window (the picture above the strip, the bars) is the core's picture as before.
    outside = np.ones(shot.shape[:2], bool)
    outside[first:end, fit.x:fit.x + fit.width] = False
    assert np.array_equal(shot[outside], plain[outside]), "the window outside the strip changed"

    gone_ms, what = _reported(win, after, 2, "gone")
    assert what == "gone", f"the second strip line says {what}"
    assert STATUS_MS <= gone_ms - shown_ms <= 2 * STATUS_MS, f"the strip went {gone_ms - shown_ms} ms after it came"
    shot = win.window.grab()
    assert _band(shot, plain) is None, f"after the strip went, rows {_band(shot, plain)} still differ"
    win.press("b", "x")  # and the lesson goes on
