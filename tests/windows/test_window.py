"""The window as it opens: its size by the scaling rule on two desktops, the title, the icon,
and what each system is told about it (the minimum size on X, DPI awareness on Windows)."""

import numpy as np
import pytest

# Screen, the window it opens at (90 % of the screen by the rule), and the scale it shows.
OPENING = [
    ("1600x1200", "1440x900", "sharp"),
    ("1440x960", "1280x800", "whole"),
]


@pytest.mark.parametrize("screen, size, kind", OPENING, ids=[o[0] for o in OPENING])
def test_opens_at_the_rules_size_colours_exact(app, screen, size, kind):
    win = app.start(screen=screen)
    assert win.window.size() == size
    win.expect_picture("", kind=kind)


def test_title_is_japanese(app):
    assert app.start().window.title() == "多角形の外角の和"


def test_the_window_shows_the_programs_own_icon(app):
    """Pixel for pixel: the desktop's 64 x 64 (desktop/icons), wine's 32 x 32 (from the .ico)."""
    win = app.start()
    size, want = app.kind.expected_icon()
    shown = win.window.icon(size)
    assert shown is not None, f"no {size} x {size} icon on the window: {win.window.property('_NET_WM_ICON')[:200]}"
    assert np.array_equal(shown, want), f"{int(np.any(shown != want, axis=2).sum())} icon pixels differ"


@pytest.mark.programs("desktop")
def test_the_window_manager_gets_the_640x400_minimum_size(app):
    hints = app.start().window.property("WM_NORMAL_HINTS")
    assert "program specified minimum size: 640 by 400" in hints, hints


@pytest.mark.programs("windows")
def test_the_window_is_per_monitor_dpi_aware(app):
    assert app.start().window_check("dpi") == "per-monitor"


@pytest.mark.programs("windows")
def test_press_and_hold_flicks_and_pen_feedback_are_off(app):
    """Its MicrosoftTabletPenServiceProperty: 0x1 press-and-hold, 0x8 and 0x10 pen feedback,
    0x10000 flicks, 0x80000 smooth scrolling, 0x100000 flick keys, all off."""
    assert app.start().window_check("tablet") == "0x190019"


@pytest.mark.programs("windows")
def test_a_finger_or_pen_drag(program):
    pytest.skip("a finger or pen drag: wine has no touch or pen input (no WM_POINTER from X); the reading is tested "
                "natively")
