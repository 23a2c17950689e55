"""The window's size while gathering: resized (the picture at the rule's fit, whole-number or
sharp), never smaller than the picture, minimised and restored, fullscreen by F11 and Alt+Enter
and by --fullscreen on classroom screens; after each the next key takes exactly one step."""

import time

import pytest

from app import DEFAULT_SCREEN
from waiting import NotInTime, Unmet, wait_until

# The quadrilateral, one move, three gathering steps.
GATHERING = [("2", "2"), ("Right", "{right}"), ("1", "1"), ("a", "x"), ("b", "x"), ("c", "x")]


def _gathering(app, *args, **options):
    win = app.start(*args, **options)
    win.press_all(*GATHERING)
    return win


def _larger_than(size, width, height):
    """Whether a "WxH" size is wider or taller than width x height."""
    w, h = (int(n) for n in size.split("x"))
    return w > width or h > height


def _wait_size_saying_windows_own(win, want, after=0):
    """Waits for the program to report a frame of `want` after its `after`th, then for the X
    window to be that size; a failure also tells the size Windows itself has for the window
    (under wine it can differ from the X window's) and the X window's own account of itself."""
    try:
        win.wait_frame_at(want, after=after)
        win.window.wait_size(want)
    except NotInTime as unmet:
        windows = win.window_check("size") if win.launcher.kind.name == "windows" else "-"
        raise NotInTime(f"{unmet}; Windows has the window at {windows} (its frame and all); "
                        f"xwininfo:\n{win.window.info()}") from unmet


def _one_step(win, key="d", **options):
    win.window.key(key)
    win.script += "x"
    win.expect_picture(win.script, **options)


# Size, the scale it shows at, and how many picture pixels' centres must be exact there. At
# 1.5625x the centres of some 22 % of the picture pixels lie close enough to their neighbours to
# mix with them, which shows at the edges of text: about 1 % of the samples there.
RESIZES = [
    ("1280x800", "whole", 0.99),
    ("1000x700", "sharp", 0.98),
    ("1500x1100", "sharp", 0.99),
]


@pytest.mark.parametrize("size, kind, min_exact", RESIZES, ids=[r[0] for r in RESIZES])
def test_resized_the_picture_fits_and_the_next_key_is_one_step(app, size, kind, min_exact):
    win = _gathering(app)
    win.window.resize(size)
    win.expect_picture(win.script, kind=kind, min_exact=min_exact)
    _one_step(win, kind=kind, min_exact=min_exact)


@pytest.mark.programs("desktop")
def test_dragged_smaller_by_the_window_manager_it_stops_at_640x400(app):
    """By openbox's resize (Alt + right button), as a user drags the window's corner."""
    win = _gathering(app)
    x, y, w, h = win.window.geometry()
    x, y = x + w - 40, y + h - 40  # near the lower right corner, pulled up and left past the window
    run = win.session.run
    run(["xdotool", "mousemove", x, y, "keydown", "alt", "mousedown", "3"])
    try:
        for i in range(1, 9):
            run(["xdotool", "mousemove", max(0, x - i * w // 7), max(0, y - i * h // 7)])
            time.sleep(0.03)
    finally:
        run(["xdotool", "mouseup", "3", "keyup", "alt"])
    # Let go, openbox leaves the window at its last size: 640x400, never less (at less the
    # picture below, at its whole-number fit, would not match).
    win.window.wait_size("640x400")
    win.expect_picture(win.script, kind="whole")
    _one_step(win)


@pytest.mark.programs("desktop")
def test_a_request_for_400x200_leaves_it_at_640x400(app):
    win = _gathering(app)
    frames = len(win.reported("frame"))
    win.session.run(["xdotool", "windowsize", win.window.wid, "400", "200"])
    # The program's picture anew at the size it took: 640x400, not less.
    win.wait_frame_at("640x400", after=frames)
    win.window.wait_size("640x400")
    win.expect_picture(win.script, kind="whole")
    _one_step(win)


@pytest.mark.programs("windows")
def test_windows_keeps_the_window_at_640x400_at_least(app):
    """Asked by a Windows program for a 300 x 200 window (gaikaku-window-check.exe shrink)."""
    win = _gathering(app)
    assert win.window_check("shrink") == "640x400", "asked for 300x200"
    win.window.wait_size("640x400")
    win.expect_picture(win.script, kind="whole")
    _one_step(win)


@pytest.mark.programs("windows")
def test_a_display_change_with_the_window_larger_than_the_screen_refits_it(app):
    """As when a projector is plugged in: told the display changed (WM_DISPLAYCHANGE, by
    gaikaku-window-check.exe display), the window too large for the screen takes the rule's size."""
    win = _gathering(app, screen="1440x960")
    win.window.resize("1600x1100")
    # Wine takes the X window's new size in its own time: the display change must come once
    # Windows, too, has the window larger than the screen, or the program rightly leaves it be.
    wait_until(lambda: (s := win.window_check("size")) and _larger_than(s, 1440, 960) or Unmet(s),
               "Windows to have the window larger than the 1440x960 screen", timeout=15)
    win.window_check("display")
    win.window.wait_size("1280x800")
    win.expect_picture(win.script, kind="whole")
    _one_step(win, kind="whole")


@pytest.mark.programs("windows")
def test_a_real_change_of_the_screens_mode(program):
    pytest.skip("a real change of the screen's mode: this Xvfb offers xrandr its start mode only "
                "(no --newmode/--addmode)")


def _map_state(info):
    """The map state xwininfo reports."""
    return next((line.strip() for line in info.splitlines() if "Map State" in line), info)


def test_minimised_and_restored_the_picture_is_whole(app):
    win = _gathering(app)
    # xdotool's --sync does not wait for a minimise (its wait for an unmapped window starts out
    # believing the window unmapped): the X server is asked until openbox has unmapped it.
    win.session.run(["xdotool", "windowminimize", win.window.wid])
    wait_until(lambda: "Map State: IsUnMapped" in (info := win.window.info()) or Unmet(_map_state(info)),
               "openbox to minimise the window", timeout=30)
    win.session.run(["wmctrl", "-i", "-a", hex(win.window.wid)])
    win.expect_picture(win.script)
    win.window.focus()
    _one_step(win)


@pytest.mark.parametrize("key", ["F11", "alt+Return"])
def test_a_key_toggles_fullscreen_both_ways_and_is_no_key_of_the_lesson(app, key):
    win = _gathering(app)
    before = win.window.size()
    frames = len(win.reported("frame"))
    win.window.key(key)
    _wait_size_saying_windows_own(win, DEFAULT_SCREEN, after=frames)
    win.expect_picture(win.script)
    frames = len(win.reported("frame"))
    win.window.key(key)
    _wait_size_saying_windows_own(win, before, after=frames)
    win.expect_picture(win.script)
    _one_step(win)


def test_fullscreen_from_the_start_then_f11_gives_the_window(app):
    """For a projector: --fullscreen; F11 then gives the window at its size on that screen."""
    win = app.start("--fullscreen", screen="1440x960")
    _wait_size_saying_windows_own(win, "1440x960")
    frames = len(win.reported("frame"))
    win.window.key("F11")
    _wait_size_saying_windows_own(win, "1280x800", after=frames)
    win.expect_picture("", kind="whole")
    win.press("1", "1")


# Classroom screens: --fullscreen fills each by the rule. The picture covers at least 90 % of
# the largest 16:10 rectangle; at whole-number scale every device pixel exact, at sharp scale
# 99 % of the picture pixels' centres exact.
CLASSROOM = [
    ("1024x768", "sharp"),  # a projector: 1024x640
    ("1366x768", "sharp"),  # a laptop: 1228x768
    ("1280x800", "whole"),  # 2x
    ("1920x1080", "sharp"),  # 1728x1080
]


@pytest.mark.parametrize("screen, kind", CLASSROOM, ids=[c[0] for c in CLASSROOM])
def test_fullscreen_on_a_classroom_screen(app, screen, kind):
    win = app.start("--fullscreen", screen=screen)
    _wait_size_saying_windows_own(win, screen)
    win.expect_picture("", kind=kind)
    win.press_all(("4", "4"), ("Right", "{right}"), ("Up", "{up}"), ("8", "8"))  # the hexagon
    win.expect_picture(win.script, kind=kind)
    win.window.close()
    win.wait_exit(0)
